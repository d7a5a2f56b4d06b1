/*
 * Rasterizes a line of text in one colour onto a transparent pixmap at a device scale, and caches
 * the result in a cache bounded by count and bytes. The cache key is built from the font, the
 * text, the colour's RGB and the scale. render_text_sprite builds the key and returns it at once
 * on a hit. On a miss it lays the text out and sizes the sprite from its first line, shrinks the
 * scale once if the sprite passes the side or pixel limits, then draws it with cairo and inserts
 * it. Width and baseline are kept divided back by the raster scale, so callers can place the
 * sprite under any transform.
 */
#include "canvas/text_sprite.h"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "canvas/cairo_handles.h"
#include "canvas/css_font.h"
#include "canvas/font_system.h"
#include "canvas/native_state.h"

namespace qz {
namespace {

// line_width and baseline come from the layout in device pixels. width and height are the pixmap's
// size, each with 4 pixels of slack.
struct SpriteLayout {
    double line_width = 0;  // device pixels
    double baseline = 0;
    uint32_t width = 0;     // sprite pixels
    uint32_t height = 0;
};

SpriteLayout sprite_layout(std::string_view text, const TextLayout& layout, double device_size) {
    SpriteLayout sized;
    if (text.empty()) {
        // Empty text has no line, so the baseline sits one device font size down and the width
        // stays at the 4 slack pixels.
        sized.baseline = device_size;
    } else {
        sized.line_width = layout.first_line_width();
        sized.baseline = layout.first_baseline();
    }
    // The width is capped at 1e9 before the cast to uint32_t. The height is 1.3 font sizes:
    // 20-pixel text gives ceil(26) + 4 = 30 rows.
    sized.width = static_cast<uint32_t>(std::min(std::ceil(sized.line_width), 1e9)) + 4;
    sized.height = static_cast<uint32_t>(std::ceil(1.3 * device_size)) + 4;
    return sized;
}

bool within_limits(const SpriteLayout& sized) {
    // The area is multiplied in 64 bits, so two large sides cannot wrap around before the pixel
    // limit is compared.
    return sized.width <= max_sprite_side && sized.height <= max_sprite_side &&
           uint64_t{sized.width} * sized.height <= max_sprite_pixels;
}

}  // namespace

size_t TextSprite::bytes() const { return pixels.pixels.size(); }

const TextSprite* SpriteCache::find(const std::string& key) const {
    const auto found = sprites_.find(key);
    return found == sprites_.end() ? nullptr : &found->second;
}

float SpriteCache::pad(const std::string& key) const {
    const auto found = pads_.find(key);
    return found == pads_.end() ? 0.0f : found->second;
}

void SpriteCache::insert(std::string key, TextSprite sprite, float pad) {
    // The cache is emptied whole, pads included, rather than trimmed. This happens when it is over
    // its count or when the new sprite would push its bytes past max_bytes.
    if (sprites_.size() > max_entries || bytes_ + sprite.bytes() > max_bytes) clear();
    bytes_ += sprite.bytes();
    // Only nonzero pads are stored, and pad() gives 0 for a key without one.
    if (pad != 0) pads_[key] = pad;
    sprites_.insert_or_assign(std::move(key), std::move(sprite));
}

void SpriteCache::clear() {
    sprites_.clear();
    pads_.clear();
    bytes_ = 0;
}

// Only the first three colour bytes go into the key. Colours differing only in alpha therefore
// share a sprite, which is drawn opaque and takes its alpha when it is blitted.
std::string text_sprite_key(std::string_view font, std::string_view text, const Color& color, float scale) {
    const std::array<uint8_t, 4> bytes = color_bytes(color);
    std::string key;
    key.reserve(font.size() + text.size() + 24);
    key.append(font).append(1, '\x01').append(text).append(1, '\x01');
    // "r,g,b", then the scale to two decimals, as printf's %.2f writes it.
    char number[64];
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0) key.append(1, ',');
        key.append(number, std::to_chars(number, number + sizeof number, unsigned{bytes[i]}).ptr);
    }
    key.append(1, '\x01');
    // The scale is rounded to two decimals, so 1.004 and 1.001 both key as "1.00" and share one
    // sprite.
    key.append(number, std::to_chars(number, number + sizeof number, static_cast<double>(scale), std::chars_format::fixed, 2).ptr);
    return key;
}

std::optional<std::string> render_text_sprite(NativeState& native, std::string_view font_text,
                                              std::string_view text, const Color& color, float scale) {
    // A non-finite, zero or negative scale yields no key.
    if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
    std::string key = text_sprite_key(font_text, text, color, scale);
    if (native.sprite_cache.find(key)) return key;
    // Checked after the lookup, so a sprite already cached still serves when no fonts are present.
    if (!native.font_system.has_fonts()) return std::nullopt;

    const CssFont font = parse_css_font(font_text);
    const TextAttributes attrs = font_attrs_from_css(font.families, font.weight, font.italic);
    // The raster scale is capped so that the device font size never exceeds max_device_font_size.
    double raster_scale = std::min<double>(scale, max_device_font_size / font.size);
    double device_size = font.size * raster_scale;
    TextLayout layout = native.font_system.lay_out(text, attrs, device_size, 1.3 * device_size);
    SpriteLayout sized = sprite_layout(text, layout, device_size);
    if (!within_limits(sized)) {
        // Rasterize smaller, a little under the limits since the width does
        // not shrink exactly in proportion.
        const double area = static_cast<double>(sized.width) * sized.height;
        // The shrink takes the tightest of the area ratio's square root and the two side ratios.
        // For example, a sprite twice the pixel limit in area but within both sides scales by 0.97
        // × √0.5 ≈ 0.686.
        const double shrink = 0.97 * std::min({std::sqrt(max_sprite_pixels / area),
                                               double{max_sprite_side} / sized.width,
                                               double{max_sprite_side} / sized.height});
        raster_scale *= shrink;
        device_size = font.size * raster_scale;
        layout = native.font_system.lay_out(text, attrs, device_size, 1.3 * device_size);
        sized = sprite_layout(text, layout, device_size);
        // Only one shrink is tried; a sprite still over the limits is not made.
        if (!within_limits(sized)) return std::nullopt;
    }

    Pixmap pixels = Pixmap::transparent(sized.width, sized.height);
    {
        const CairoSurface surface = pixmap_surface(pixels);
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
        const CairoContext cr(cairo_create(surface.get()));
        const std::array<uint8_t, 4> bytes = color_bytes(color);
        cairo_set_source_rgb(cr.get(), bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0);
        // The layout draws from the sprite's origin, so the slack pixels lie to the right and
        // below.
        cairo_move_to(cr.get(), 0, 0);
        layout.draw(cr.get());
        // The surface is finished inside this scope, before the pixmap is moved into the sprite.
        cairo_surface_finish(surface.get());
    }

    // Dividing by raster_scale keeps text_width and baseline independent of any shrink. The scale
    // itself is stored so drawing can undo it.
    TextSprite sprite{std::move(pixels), static_cast<float>(sized.line_width / raster_scale),
                      static_cast<float>(sized.baseline / raster_scale), static_cast<float>(raster_scale)};
    native.sprite_cache.insert(key, std::move(sprite));
    return key;
}

}  // namespace qz
