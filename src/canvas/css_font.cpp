/*
 * Reads the canvas font shorthand into a pixel size, weight, italic flag and family text, and cuts
 * a family list down to the single family the font system is asked for. parse_css_font walks the
 * white-space tokens, taking style and weight words until the first px or pt size, and treats
 * every token after that size as the family list. font_attrs_from_css takes a families text like
 * that one, keeps its first unquoted name and maps common sans-serif names to the generic family.
 */
#include "canvas/css_font.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "base/number.h"

namespace qz {
namespace {

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A size token in px ("12px", "12px/14px", "12/14px") or pt ("9pt").
std::optional<double> token_size(std::string_view token) {
    // The number is cut before any '/' line height, then loses its own "px": "12px/14px" and
    // "12/14px" both give "12", and "12px" has no '/', so find's npos keeps it whole.
    if (ends_with(token, "px")) {
        std::string_view number = token.substr(0, token.find('/'));
        if (ends_with(number, "px")) number.remove_suffix(2);
        return parse_decimal(number);
    }
    // Points become CSS pixels at 4/3 px to the pt, so "9pt" gives 12.
    if (ends_with(token, "pt")) {
        const std::optional<double> points = parse_decimal(token.substr(0, token.size() - 2));
        if (points) return *points * 4.0 / 3.0;
    }
    return std::nullopt;
}

// An optional "+" and decimal digits whose value fits in 16 bits.
std::optional<uint16_t> token_weight(std::string_view token) {
    // from_chars does not accept a leading '+', so it is dropped here; the digit check then
    // rejects any sign, decimal point or empty token.
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    if (token.empty() || !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    uint16_t value = 0;
    // A value above 65535 fails with result_out_of_range and gives no weight, so such a token is
    // ignored rather than wrapped.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc{} || end != token.data() + token.size()) return std::nullopt;
    return value;
}

bool is_quote(char c) { return c == '"' || c == '\''; }

// Removes every quote character at each end, of either kind and not necessarily matched, so 'Foo"
// becomes Foo.
std::string_view strip_quotes(std::string_view text) {
    while (!text.empty() && is_quote(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_quote(text.back())) text.remove_suffix(1);
    return text;
}

// One table row: the family name as written in CSS, matched case-sensitively (so "arial" stays a
// family by name), and the generic family it selects.
struct GenericFamily {
    std::string_view css_name;
    std::string_view family;
};

// Names that select a generic family; every other name is a family by name.
constexpr std::array<GenericFamily, 14> generic_families{{
    {"serif", "serif"},
    {"sans-serif", "sans-serif"},
    {"Arial", "sans-serif"},
    {"Inter", "sans-serif"},
    {"Segoe UI", "sans-serif"},
    {"system-ui", "sans-serif"},
    {"Helvetica", "sans-serif"},
    {"-apple-system", "sans-serif"},
    {"ui-sans-serif", "sans-serif"},
    {"", "sans-serif"},
    {"monospace", "monospace"},
    {"ui-monospace", "monospace"},
    {"cursive", "cursive"},
    {"fantasy", "fantasy"},
}};

}  // namespace

CssFont parse_css_font(std::string_view text) {
    CssFont font;
    const std::vector<std::string_view> tokens = split_at_white_space(text);
    // Kept as an int so a 16-bit value such as 2000 can be clamped to 100..1000 at the end; the
    // last weight token before the size wins.
    int weight = 400;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view token = tokens[i];
        // The first readable size ends the scan, so style and weight words after it are never read
        // and become part of the family list.
        if (const std::optional<double> size = token_size(token)) {
            font.size_given = true;
            font.size = static_cast<float>(*size);
            // The list is rebuilt from the remaining tokens joined by single spaces, so a size
            // with nothing after it leaves the list empty, while text with no size keeps the
            // sans-serif default.
            font.families.clear();
            for (size_t k = i + 1; k < tokens.size(); ++k) {
                if (k > i + 1) font.families += ' ';
                font.families += tokens[k];
            }
            break;
        }
        if (token == "bold" || token == "bolder") {
            weight = 700;
        } else if (token == "italic" || token == "oblique") {
            font.italic = true;
        } else if (const std::optional<uint16_t> value = token_weight(token)) {
            weight = *value;
        }
    }
    // NaN must be replaced before std::clamp, whose comparisons would let NaN through; an infinite
    // size is clamped to 512.
    if (std::isnan(font.size)) font.size = 10;
    font.size = std::clamp(font.size, 1.0f, 512.0f);
    font.weight = static_cast<uint16_t>(std::clamp(weight, 100, 1000));
    return font;
}

TextAttributes font_attrs_from_css(std::string_view families, uint16_t weight, bool italic) {
    // The whole list is unquoted, cut at its first comma, trimmed and unquoted again: "Segoe UI",
    // serif with its quotes becomes Segoe UI, which the table maps to sans-serif.
    std::string_view first = strip_quotes(families);
    first = first.substr(0, first.find(','));
    first = strip_quotes(trim_white_space(first));
    TextAttributes attrs{std::string(first), weight, italic};
    for (const GenericFamily& generic : generic_families) {
        if (generic.css_name == first) {
            attrs.family = generic.family;
            break;
        }
    }
    return attrs;
}

}  // namespace qz
