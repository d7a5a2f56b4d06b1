#include "canvas/css_color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/number.h"

namespace qz {
namespace {

struct NamedColor {
    std::string_view name;
    uint8_t r, g, b;
};

constexpr std::array<NamedColor, 41> named_colors{{
    {"black", 0, 0, 0},          {"white", 255, 255, 255},     {"red", 255, 0, 0},
    {"lime", 0, 255, 0},         {"blue", 0, 0, 255},          {"green", 0, 128, 0},
    {"yellow", 255, 255, 0},     {"orange", 255, 165, 0},      {"purple", 128, 0, 128},
    {"gray", 128, 128, 128},     {"grey", 128, 128, 128},      {"silver", 192, 192, 192},
    {"maroon", 128, 0, 0},       {"navy", 0, 0, 128},          {"teal", 0, 128, 128},
    {"olive", 128, 128, 0},      {"cyan", 0, 255, 255},        {"aqua", 0, 255, 255},
    {"magenta", 255, 0, 255},    {"fuchsia", 255, 0, 255},     {"gold", 255, 215, 0},
    {"pink", 255, 192, 203},     {"brown", 165, 42, 42},       {"coral", 255, 127, 80},
    {"khaki", 240, 230, 140},    {"tomato", 255, 99, 71},      {"violet", 238, 130, 238},
    {"salmon", 250, 128, 114},   {"skyblue", 135, 206, 235},   {"crimson", 220, 20, 60},
    {"darkred", 139, 0, 0},      {"hotpink", 255, 105, 180},   {"darkblue", 0, 0, 139},
    {"darkgray", 169, 169, 169}, {"darkgrey", 169, 169, 169},  {"darkgreen", 0, 100, 0},
    {"lightgray", 211, 211, 211}, {"lightgrey", 211, 211, 211}, {"limegreen", 50, 205, 50},
    {"dodgerblue", 30, 144, 255}, {"deepskyblue", 0, 191, 255},
}};

Color from_bytes(double r, double g, double b, double a) {
    return Color{static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
                 static_cast<float>(b / 255.0), static_cast<float>(a / 255.0)};
}

// CSS white space: space, tab, line feed, carriage return and form feed.
bool is_css_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim_css_blanks(std::string_view text) {
    while (!text.empty() && is_css_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_css_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "#" and then 3, 4, 6 or 8 hexadecimal digits and nothing else.
std::optional<Color> parse_hex(std::string_view digits_text) {
    std::array<int, 8> digits{};
    if (digits_text.size() > digits.size()) return std::nullopt;
    for (size_t i = 0; i < digits_text.size(); ++i) {
        digits[i] = hex_value(digits_text[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    switch (digits_text.size()) {
        case 3:
        case 4:
            return from_bytes(digits[0] * 17, digits[1] * 17, digits[2] * 17,
                              digits_text.size() == 4 ? digits[3] * 17 : 255);
        case 6:
        case 8: {
            auto pair = [&](size_t i) { return digits[i] * 16 + digits[i + 1]; };
            return from_bytes(pair(0), pair(2), pair(4), digits_text.size() == 8 ? pair(6) : 255);
        }
        default: return std::nullopt;
    }
}

// One argument of a colour function: a CSS number alone, with "%", or with
// a unit of letters; or the keyword none.
struct Component {
    enum class Kind : uint8_t { number, percentage, dimension, none } kind = Kind::number;
    double value = 0;
    std::string_view unit;
};

// The length of the CSS number at the start of `text` (sign, digits with a
// fraction after a point that digits follow, an exponent that digits
// follow), 0 when there is none.
size_t css_number_length(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && text[i] == 'e') {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && is_digit(text[e])) {
            i = e;
            while (i < text.size() && is_digit(text[i])) ++i;
        }
    }
    return i;
}

std::optional<Component> read_component(std::string_view piece) {
    if (piece == "none") return Component{Component::Kind::none, 0, {}};
    const size_t length = css_number_length(piece);
    if (length == 0) return std::nullopt;
    const std::optional<double> value = parse_decimal(piece.substr(0, length));
    if (!value) return std::nullopt;
    const std::string_view rest = piece.substr(length);
    if (rest.empty()) return Component{Component::Kind::number, *value, {}};
    if (rest == "%") return Component{Component::Kind::percentage, *value, {}};
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return std::nullopt;
    return Component{Component::Kind::dimension, *value, rest};
}

using Kind = Component::Kind;

// A red, green or blue argument as a byte: a number, or a percentage of
// 255, clamped to 0..255 and rounded; none is 0.
double rgb_byte(const Component& c) {
    const double value = c.kind == Kind::percentage ? c.value * 255 / 100 : c.kind == Kind::none ? 0 : c.value;
    return std::floor(std::clamp(value, 0.0, 255.0) + 0.5);
}

// The hue in degrees: a number, or an angle in deg, grad, rad or turn;
// none is 0. No hue for any other argument.
std::optional<double> hue_degrees(const Component& c) {
    if (c.kind == Kind::number) return c.value;
    if (c.kind == Kind::none) return 0.0;
    if (c.kind != Kind::dimension) return std::nullopt;
    if (c.unit == "deg") return c.value;
    if (c.unit == "grad") return c.value * 0.9;
    if (c.unit == "rad") return c.value * (180.0 / std::numbers::pi);
    if (c.unit == "turn") return c.value * 360.0;
    return std::nullopt;
}

// The red, green or blue channel of a hue (degrees, wrapped), saturation
// and lightness (fractions), as a byte.
double hsl_channel(double hue, double s, double l, double n) {
    const double k = std::fmod(n + hue / 30.0, 12.0);
    const double a = s * std::min(l, 1 - l);
    const double value = l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    return std::floor(std::clamp(value, 0.0, 1.0) * 255.0 + 0.5);
}

// The arguments between the parentheses: the legacy form, three or four
// arguments between commas, or the modern one, three arguments between
// blanks and an optional alpha after a slash. The alpha is absent when
// not given.
struct Arguments {
    std::array<Component, 3> channels;
    std::optional<Component> alpha;
    bool legacy = false;
};

std::optional<Arguments> split_arguments(std::string_view inner) {
    // Arguments, and between them the separators "," and "/".
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < inner.size()) {
        const char c = inner[i];
        if (is_css_blank(c)) {
            ++i;
        } else if (c == ',' || c == '/') {
            tokens.push_back(inner.substr(i, 1));
            ++i;
        } else {
            const size_t start = i;
            while (i < inner.size() && !is_css_blank(inner[i]) && inner[i] != ',' && inner[i] != '/') ++i;
            tokens.push_back(inner.substr(start, i - start));
        }
    }
    const auto separator = [](std::string_view token) { return token == "," || token == "/"; };
    Arguments args;
    args.legacy = std::find(tokens.begin(), tokens.end(), ",") != tokens.end();
    std::vector<std::string_view> values;
    if (args.legacy) {
        // value , value , value [, value]
        if (tokens.size() != 5 && tokens.size() != 7) return std::nullopt;
        for (size_t t = 0; t < tokens.size(); ++t) {
            if ((t % 2 == 1) != (tokens[t] == ",") || (t % 2 == 0 && separator(tokens[t]))) return std::nullopt;
            if (t % 2 == 0) values.push_back(tokens[t]);
        }
    } else {
        // value value value [/ value]
        if (tokens.size() != 3 && tokens.size() != 5) return std::nullopt;
        for (size_t t = 0; t < tokens.size(); ++t) {
            if ((t == 3) != separator(tokens[t]) || (t == 3 && tokens[t] != "/")) return std::nullopt;
            if (t != 3) values.push_back(tokens[t]);
        }
    }
    for (size_t v = 0; v < values.size(); ++v) {
        const std::optional<Component> component = read_component(values[v]);
        if (!component || (args.legacy && component->kind == Kind::none)) return std::nullopt;
        if (v < 3) args.channels[v] = *component;
        else args.alpha = *component;
    }
    return args;
}

std::optional<Color> parse_function(std::string_view name, std::string_view inner) {
    const bool rgb = name == "rgb" || name == "rgba";
    if (!rgb && name != "hsl" && name != "hsla") return std::nullopt;
    const std::optional<Arguments> args = split_arguments(inner);
    if (!args) return std::nullopt;
    double alpha = 1;
    if (const std::optional<Component>& a = args->alpha) {
        if (a->kind == Kind::dimension) return std::nullopt;
        alpha = a->kind == Kind::percentage ? a->value / 100 : a->kind == Kind::none ? 0 : a->value;
        alpha = std::clamp(alpha, 0.0, 1.0);
    }
    const std::array<Component, 3>& c = args->channels;
    if (rgb) {
        // Numbers or percentages; the legacy form takes one kind for all three.
        for (const Component& channel : c) {
            if (channel.kind == Kind::dimension) return std::nullopt;
            if (args->legacy && channel.kind != c[0].kind) return std::nullopt;
        }
        return from_bytes(rgb_byte(c[0]), rgb_byte(c[1]), rgb_byte(c[2]), alpha * 255.0);
    }
    const std::optional<double> degrees = hue_degrees(c[0]);
    if (!degrees) return std::nullopt;
    // Saturation and lightness: percentages, or in the modern form numbers
    // of percent too.
    double fractions[2];
    for (int i = 0; i < 2; ++i) {
        const Component& part = c[static_cast<size_t>(i) + 1];
        if (part.kind == Kind::dimension || (args->legacy && part.kind != Kind::percentage)) return std::nullopt;
        fractions[i] = part.kind == Kind::none ? 0 : std::clamp(part.value, 0.0, 100.0) / 100;
    }
    double hue = std::isfinite(*degrees) ? std::fmod(*degrees, 360.0) : 0.0;
    if (hue < 0) hue += 360;
    const double s = fractions[0], l = fractions[1];
    return from_bytes(hsl_channel(hue, s, l, 0), hsl_channel(hue, s, l, 8), hsl_channel(hue, s, l, 4), alpha * 255.0);
}

}  // namespace

uint8_t channel_byte(float channel) {
    const double value = static_cast<double>(channel) * 255.0 + 0.5;
    return std::isnan(value) ? uint8_t{0} : static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

std::array<uint8_t, 4> color_bytes(const Color& color) {
    return {channel_byte(color.r), channel_byte(color.g), channel_byte(color.b), channel_byte(color.a)};
}

std::optional<Color> parse_css_color(std::string_view raw) {
    std::string text(trim_css_blanks(raw));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (text == "transparent") return Color{0, 0, 0, 0};
    if (text.starts_with('#')) return parse_hex(std::string_view(text).substr(1));
    if (const size_t open = text.find('('); open != std::string::npos) {
        // Nothing after the closing parenthesis; an unclosed one is closed
        // by the end of the text, as CSS closes it.
        std::string_view inner = std::string_view(text).substr(open + 1);
        if (const size_t close = inner.find(')'); close != std::string_view::npos) {
            if (close + 1 != inner.size()) return std::nullopt;
            inner.remove_suffix(1);
        }
        if (inner.find('(') != std::string_view::npos) return std::nullopt;
        return parse_function(std::string_view(text).substr(0, open), inner);
    }
    for (const NamedColor& named : named_colors) {
        if (named.name == text) return from_bytes(named.r, named.g, named.b, 255);
    }
    return std::nullopt;
}

}  // namespace qz
