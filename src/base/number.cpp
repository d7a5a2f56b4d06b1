/*
 * Parses and formats decimal numbers and splits text at Unicode white space. parse_decimal checks
 * the grammar by hand before converting, so from_chars and strtod only ever see text it has
 * accepted. Trimming and splitting walk the text one UTF-8 code point at a time through decode_at
 * and test each code point against a fixed white-space set. number_text builds positional digits
 * from the shortest scientific form, and fixed_text prints a chosen count of decimals.
 */
#include "base/number.h"

#include <array>
#include <charconv>
#include <cmath>

namespace qz {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// lower_word must already be lower case; only the ASCII letters of text are folded before the
// comparison.
bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    if (text.size() != lower_word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_word[i]) return false;
    }
    return true;
}

// digits [. digits?] | . digits, then an optional exponent.
bool is_decimal_body(std::string_view body) {
    size_t i = 0;
    size_t int_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++int_digits;
    size_t frac_digits = 0;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && is_digit(body[i])) ++i, ++frac_digits;
    }
    // A body with no digits on either side of the point fails, such as "." or an empty body; "5."
    // and ".5" pass.
    if (int_digits + frac_digits == 0) return false;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        size_t exp_digits = 0;
        while (i < body.size() && is_digit(body[i])) ++i, ++exp_digits;
        // An exponent marker needs at least one digit: "1e" and "1e+" fail.
        if (exp_digits == 0) return false;
    }
    return i == body.size();
}

// Decodes one UTF-8 code point at text[i], answering it and its length.
std::pair<char32_t, size_t> decode_at(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return {lead, 1};
    // The length comes from the lead byte's high bits alone: 110xxxxx gives 2, 1110xxxx gives 3,
    // and any other lead byte gives 4.
    size_t len = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    // A sequence cut off by the end of the text reads as U+FFFD with length 1, so callers still
    // advance one byte.
    if (i + len > text.size()) return {0xFFFD, 1};
    char32_t code = lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return {code, len};
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    double value = 0;
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        value = INFINITY;
    } else if (equals_ignoring_case(body, "nan")) {
        value = NAN;
    } else if (is_decimal_body(body)) {
        // from_chars reports out-of-range values instead of rounding them to
        // zero or infinity; strtod's rounding is the one wanted there.
        auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
        if (ec == std::errc::result_out_of_range || end != body.data() + body.size()) {
            value = std::strtod(std::string(body).c_str(), nullptr);
        }
    } else {
        return std::nullopt;
    }
    // The sign is applied after conversion, so "-0" gives negative zero and "-inf" gives negative
    // infinity.
    return negative ? -value : value;
}

std::string_view trim_white_space(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        auto [code, len] = decode_at(text, start);
        if (!is_white_space(code)) break;
        start += len;
    }
    size_t end = text.size();
    while (end > start) {
        // Step back to the lead byte of the last code point.
        size_t lead = end - 1;
        while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
        // The whole code point is tested, so a multi-byte space such as U+3000 is removed as one
        // unit.
        if (!is_white_space(decode_at(text, lead).first)) break;
        end = lead;
    }
    return text.substr(start, end - start);
}

std::vector<std::string_view> split_at_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto [code, len] = decode_at(text, i);
        if (is_white_space(code)) {
            // A run of white space leaves i equal to start, so no empty piece is pushed.
            if (i > start) pieces.push_back(text.substr(start, i - start));
            start = i + len;
        }
        i += len;
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

std::string number_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Below 1e15 a whole value fits long long exactly, and -0.0 converts to 0, giving "0".
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        return std::to_string(static_cast<long long>(value));
    }
    // The shortest digits that read back to the same value come from the
    // scientific form; fixed notation would print a large value's exact
    // binary digits instead (123456789012345683968 for 1.2345678901234568e20).
    std::array<char, 32> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (ec != std::errc{}) return "NaN";
    const std::string_view text(buffer.data(), static_cast<size_t>(end - buffer.data()));
    const size_t e = text.find('e');
    int exponent = 0;
    // A '+' after the 'e' is skipped, because from_chars does not accept a leading plus for
    // integers.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    std::string_view mantissa = text.substr(0, e);
    std::string out;
    if (mantissa.front() == '-') {
        out.push_back('-');
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits.push_back(c);
    }
    const auto count = static_cast<int>(digits.size());
    // For 1.5e-7 the scientific text is "1.5e-07": the exponent is -7 and the digits are "15",
    // giving "0." followed by six zeros and then "15".
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent + 1 >= count) {
        out += digits;
        out.append(static_cast<size_t>(exponent + 1 - count), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(exponent + 1));
        out.push_back('.');
        out += digits.substr(static_cast<size_t>(exponent + 1));
    }
    return out;
}

std::string fixed_text(double value, int decimals) {
    if (!std::isfinite(value)) return number_text(value);
    std::array<char, 400> buffer{};
    auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    // If the fixed text does not fit the 400-character buffer, as with very many decimals, the
    // answer is "NaN".
    if (ec != std::errc{}) return "NaN";
    return std::string(buffer.data(), end);
}

}  // namespace qz
