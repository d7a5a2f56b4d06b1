#pragma once
// CSS colour texts as the canvas style ops carry them.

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

// A colour name, "#" hex digits, rgb()/rgba() or hsl()/hsla(); no colour when
// the text is none of these.
std::optional<Color> parse_css_color(std::string_view text);

}  // namespace qz
