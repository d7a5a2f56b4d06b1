#pragma once
// CSS colour texts as the canvas style ops carry them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qz {

// Straight (not premultiplied) RGBA, each channel in 0..1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
    bool operator==(const Color&) const = default;
};

// A channel or alpha in 0..1 as a byte: × 255 + 0.5, clamped to 0..255 and
// truncated; NaN gives 0.
uint8_t channel_byte(float channel);
std::array<uint8_t, 4> color_bytes(const Color& color);

// A colour text as CSS reads it, after CSS white space at both ends is
// trimmed and A-Z lower-cased: one of the 41 names, "transparent", "#" and
// 3, 4, 6 or 8 hexadecimal digits, or rgb(), rgba(), hsl() or hsla() in the
// legacy form (arguments between commas) or the modern one (between blanks,
// the alpha after a slash). Channels are clamped and rounded to bytes, the
// alpha clamped to 0..1. No colour for any other text.
std::optional<Color> parse_css_color(std::string_view text);

}  // namespace qz
