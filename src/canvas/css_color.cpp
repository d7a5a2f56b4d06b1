#include "canvas/css_color.h"

#include <algorithm>
#include <array>
#include <cmath>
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

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<Color> parse_hex(std::string_view digits_text) {
    std::vector<int> digits;
    for (char c : digits_text) {
        const int value = hex_value(c);
        if (value >= 0) digits.push_back(value);
    }
    switch (digits.size()) {
        case 3:
        case 4:
            return from_bytes(digits[0] * 17, digits[1] * 17, digits[2] * 17,
                              digits.size() == 4 ? digits[3] * 17 : 255);
        case 6:
        case 8: {
            auto pair = [&](size_t i) { return digits[i] * 16 + digits[i + 1]; };
            return from_bytes(pair(0), pair(2), pair(4), digits.size() == 8 ? pair(6) : 255);
        }
        default: return std::nullopt;
    }
}

double hue_channel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    double value = p;
    if (t < 1.0 / 6) value = p + (q - p) * 6 * t;
    else if (t < 0.5) value = q;
    else if (t < 2.0 / 3) value = p + (q - p) * (2.0 / 3 - t) * 6;
    return std::clamp(value, 0.0, 1.0);
}

std::optional<Color> parse_function(std::string_view text, size_t open) {
    const std::string_view name = text.substr(0, open);
    std::string_view inner = text.substr(open + 1);
    if (const size_t close = inner.find(')'); close != std::string_view::npos) {
        inner = inner.substr(0, close);
    }
    const bool hsl = name.starts_with("hsl");
    std::vector<double> values;
    size_t start = 0;
    while (start <= inner.size()) {
        size_t end = inner.find_first_of(" ,/", start);
        if (end == std::string_view::npos) end = inner.size();
        std::string_view piece = inner.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        double value = 0;
        if (piece.ends_with('%')) {
            value = parse_decimal(piece.substr(0, piece.size() - 1)).value_or(0) / 100.0;
            if (!hsl) value *= 255.0;
        } else {
            if (piece.ends_with("deg")) piece.remove_suffix(3);
            value = parse_decimal(piece).value_or(0);
        }
        values.push_back(value);
    }
    double alpha = 1;
    if (values.size() >= 4) {
        if (std::isnan(values[3])) return std::nullopt;
        alpha = std::clamp(values[3], 0.0, 1.0);
    }
    if (name.size() < 3 || values.size() < 3) return std::nullopt;
    if (name.starts_with("rgb")) {
        double channels[3];
        for (int i = 0; i < 3; ++i) {
            channels[i] = values[static_cast<size_t>(i)] / 255.0;
            if (!(channels[i] >= 0 && channels[i] <= 1)) return std::nullopt;
        }
        return Color{static_cast<float>(channels[0]), static_cast<float>(channels[1]),
                     static_cast<float>(channels[2]), static_cast<float>(alpha)};
    }
    if (hsl) {
        // The hue wraps by whole turns.
        double h = values[0] / 360.0;
        h = std::isfinite(h) ? h - std::floor(h) : 0.0;
        const double s = values[1], l = values[2];
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        return Color{static_cast<float>(hue_channel(p, q, h + 1.0 / 3)),
                     static_cast<float>(hue_channel(p, q, h)),
                     static_cast<float>(hue_channel(p, q, h - 1.0 / 3)), static_cast<float>(alpha)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Color> parse_css_color(std::string_view raw) {
    std::string text(trim_white_space(raw));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (text == "transparent") return Color{0, 0, 0, 0};
    if (text.starts_with('#')) return parse_hex(std::string_view(text).substr(1));
    if (const size_t open = text.find('('); open != std::string::npos) {
        return parse_function(text, open);
    }
    for (const NamedColor& named : named_colors) {
        if (named.name == text) return from_bytes(named.r, named.g, named.b, 255);
    }
    return std::nullopt;
}

}  // namespace qz
