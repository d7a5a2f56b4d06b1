#pragma once
// Text runs rasterized once at a device scale and cached by font, text,
// colour and scale, so that drawing the same text again is a blit.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "canvas/affine_transform.h"
#include "canvas/css_color.h"
#include "canvas/pixmap.h"

namespace qz {

struct NativeState;

struct TextSprite {
    // The first line's top at row 0, the text from column 0, glyphs in the
    // text colour at full strength.
    Pixmap pixels;
    float text_width = 0;  // width of the first line, CSS pixels
    float baseline = 0;    // first baseline below the top, CSS pixels
    // Device pixels per CSS pixel of `pixels`: the scale asked for, or less
    // where a sprite at that scale would pass the size limits below.
    float scale = 1;

    size_t bytes() const;
};

// The sprites by key, with the pads of shadow sprites (CSS pixels of
// border around the text). Emptied whole, pads included, when an insertion
// finds it over its entry count or its pixels over their byte budget.
class SpriteCache {
public:
    static constexpr size_t max_entries = 4000;
    static constexpr size_t max_bytes = size_t{32} << 20;

    const TextSprite* find(const std::string& key) const;
    float pad(const std::string& key) const;
    void insert(std::string key, TextSprite sprite, float pad = 0);
    void clear();

    size_t size() const { return sprites_.size(); }
    size_t bytes() const { return bytes_; }

private:
    std::unordered_map<std::string, TextSprite> sprites_;
    std::unordered_map<std::string, float> pads_;
    size_t bytes_ = 0;
};

// A sprite is at most this many pixels and this wide; a larger text is
// rasterized at a lower scale and scaled up when drawn.
inline constexpr uint32_t max_sprite_pixels = 1u << 21;
inline constexpr uint32_t max_sprite_side = 16384;

// The largest device font size a sprite is rasterized at.
inline constexpr double max_device_font_size = 3000;

// The scale text under `t` is rasterized at: the square root of its area
// scale, at least a quarter.
inline double text_raster_scale(const AffineTransform& t) {
    return std::max(std::sqrt(std::fabs(determinant(t))), 0.25);
}

// The key of a text sprite: font, text, the 8-bit red, green and blue and
// the scale with two decimals (scales that print alike share a sprite). The
// colour's alpha is left out: it is the blit's, so a text fading in and out
// keeps one sprite.
std::string text_sprite_key(std::string_view font, std::string_view text, const Color& color, float scale);

// The key in `native.sprite_cache` of the sprite of `text` in `font` and
// `color` at `scale` device pixels per CSS pixel, made when missing. None
// without fonts, for a scale that is not finite and above 0, or when the
// pixels cannot be had.
std::optional<std::string> render_text_sprite(NativeState& native, std::string_view font,
                                              std::string_view text, const Color& color, float scale);

}  // namespace qz
