#include "canvas/text_ops.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "canvas/cairo_handles.h"
#include "canvas/canvas_paint.h"
#include "canvas/native_state.h"
#include "canvas/shadow_blur.h"
#include "canvas/text_sprite.h"

namespace qz {
namespace {

// A shadow blur radius is kept below this many sprite pixels.
constexpr double max_shadow_radius = 256;

}  // namespace

Color text_color(const DrawStyle& style) {
    if (const Color* color = std::get_if<Color>(&style)) return *color;
    const nlohmann::json spec = nlohmann::json::parse(std::get<GradientSpec>(style).json, nullptr, false);
    if (spec.is_object()) {
        const auto stops = spec.find("stops");
        if (stops != spec.end() && stops->is_array() && !stops->empty()) {
            const nlohmann::json& first = stops->front();
            if (first.is_array() && first.size() >= 2 && first[1].is_string()) {
                if (const std::optional<Color> color = parse_css_color(first[1].get<std::string>())) return *color;
            }
        }
    }
    return Color{0, 0, 0, 1};
}

float align_offset(const std::string& align, float width) {
    if (align == "end" || align == "right") return width;
    if (align == "center") return width / 2;
    return 0;
}

namespace {

float baseline_offset(const std::string& baseline, float size) {
    if (baseline == "top" || baseline == "hanging") return -0.8f * size;
    if (baseline == "middle") return -0.32f * size;
    if (baseline == "bottom" || baseline == "ideographic") return 0.22f * size;
    return 0;
}

PathBounds transformed_bounds(const AffineTransform& t, double w, double h) {
    PathBounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
        const double dx = t.sx * x + t.kx * y + t.tx;
        const double dy = t.ky * x + t.sy * y + t.ty;
        b = {std::min(b.left, dx), std::min(b.top, dy), std::max(b.right, dx), std::max(b.bottom, dy)};
    }
    return b;
}

// Draws the sprite's pixels under `t` (sprite pixels to device pixels):
// copied to the nearest whole pixel when `t` only moves them, filtered
// otherwise.
void blit_sprite(DrawContext& context, const Pixmap& sprite, const AffineTransform& t, float opacity) {
    if (!invertible(t) || opacity <= 0) return;
    const double w = sprite.width, h = sprite.height;
    const PathBounds bounds = transformed_bounds(t, w, h);
    const Pixmap& target = context.raster.pixmap();
    if (!(bounds.right > 0 && bounds.bottom > 0 && bounds.left < target.width && bounds.top < target.height)) return;

    const bool moved_only = std::fabs(t.sx - 1) < 0.002f && std::fabs(t.sy - 1) < 0.002f &&
                            std::fabs(t.kx) < 1e-4f && std::fabs(t.ky) < 1e-4f;
    const CairoSurface surface = read_only_surface(sprite);
    CairoPattern pattern(cairo_pattern_create_for_surface(surface.get()));
    cairo_matrix_t to_sprite;
    std::optional<DevicePath> quad;
    PathBounds box = bounds;
    if (moved_only) {
        // Halves round up on either side of 0, so that a tile offset by whole
        // pixels places the sprite alike.
        const double x = std::floor(double{t.tx} + 0.5), y = std::floor(double{t.ty} + 0.5);
        cairo_matrix_init_translate(&to_sprite, -x, -y);
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
        box = {x, y, x + w, y + h};
    } else {
        to_sprite = cairo_matrix_of(t);
        if (cairo_matrix_invert(&to_sprite) != CAIRO_STATUS_SUCCESS) return;
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
        PathBuilder rect;
        append_rect(rect, 0, 0, static_cast<float>(w), static_cast<float>(h));
        quad = map_path(rect, t);
        if (!quad) return;
    }
    cairo_pattern_set_matrix(pattern.get(), &to_sprite);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return;

    CanvasRaster& raster = context.raster;
    raster.composite(
        context.state.composite_operation, box, [&](cairo_t* cr) { cairo_set_source(cr, pattern.get()); },
        [&](cairo_t* cr, double alpha) {
            cairo_new_path(cr);
            if (quad) {
                raster.append_path(cr, *quad, 2, true);
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            } else {
                cairo_rectangle(cr, box.left, box.top, w, h);
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            }
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, alpha);
        },
        // Copied to whole pixels, a sprite comes out alike wherever a clip
        // cuts it.
        cairo_opacity(opacity), quad ? Cut::inexactly : Cut::exactly);
    pattern.reset();
    cairo_surface_finish(surface.get());
}

// The shadow sprite of a text: the text in the shadow colour on a border of
// the blur radius, blurred. Cached beside the text sprites with its border
// (in CSS pixels) as its pad. Offsets are applied when it is drawn, so one
// sprite serves every offset, and a shadow far from its text (the text
// drawn off the canvas to show only the shadow) costs no more than a near
// one.
std::optional<std::string> render_shadow_sprite(NativeState& native, const DrawState& state,
                                                const std::string& text, float scale) {
    const std::optional<std::string> plain = render_text_sprite(native, state.font, text, state.shadow_color, scale);
    if (!plain) return std::nullopt;
    const TextSprite& source = *native.sprite_cache.find(*plain);
    const double blur = std::isnan(state.shadow_blur) ? 0.0 : double{state.shadow_blur};
    const auto radius = static_cast<uint32_t>(std::clamp(std::ceil(blur * 0.5 * source.scale), 0.0, max_shadow_radius));
    std::string key = *plain + "\x01sh" + std::to_string(radius);
    if (native.sprite_cache.find(key)) return key;

    const uint64_t width = uint64_t{source.pixels.width} + 2 * radius;
    const uint64_t height = uint64_t{source.pixels.height} + 2 * radius;
    if (width > max_sprite_side || height > max_sprite_side || width * height > max_sprite_pixels) {
        return std::nullopt;
    }
    TextSprite shadow{Pixmap::transparent(static_cast<uint32_t>(width), static_cast<uint32_t>(height)),
                      source.text_width, source.baseline, source.scale};
    const size_t row_bytes = size_t{source.pixels.width} * 4;
    for (uint32_t y = 0; y < source.pixels.height; ++y) {
        std::copy_n(source.pixels.pixels.begin() + static_cast<ptrdiff_t>(y * row_bytes), row_bytes,
                    shadow.pixels.pixels.begin() +
                        static_cast<ptrdiff_t>(((y + radius) * width + radius) * 4));
    }
    box_blur(shadow.pixels, static_cast<int>(radius));
    box_blur(shadow.pixels, static_cast<int>(radius));
    const float pad = static_cast<float>(radius / double{source.scale});
    native.sprite_cache.insert(key, std::move(shadow), pad);
    return key;
}

void draw_text(DrawContext& context, const std::string& text, float x, float y, std::optional<float> max_width,
               const DrawStyle& style) {
    if (text.empty()) return;
    NativeState& native = context.native;
    const DrawState& state = context.state;
    const AffineTransform& transform = state.transform;
    const float scale = static_cast<float>(text_raster_scale(transform));
    if (!std::isfinite(scale) || !invertible(transform)) return;
    const Color color = text_color(style);

    // The shadow first: making the text's sprite after it keeps the text
    // sprite in the cache should the shadow's insertion have emptied it.
    std::optional<std::string> shadow_key;
    if (shadow_due(state)) shadow_key = render_shadow_sprite(native, state, text, scale);
    const std::optional<std::string> text_key = render_text_sprite(native, state.font, text, color, scale);
    if (!text_key) return;
    if (shadow_key && !native.sprite_cache.find(*shadow_key)) shadow_key = render_shadow_sprite(native, state, text, scale);
    const TextSprite* sprite = native.sprite_cache.find(*text_key);
    if (!sprite) return;

    const float size = state.font_size;
    const float w = sprite->text_width;
    const float squeeze = max_width && *max_width > 0 && *max_width < w ? *max_width / w : 1.0f;
    const float left = x - align_offset(state.text_align, w * squeeze);
    const float top = y - baseline_offset(state.text_baseline, size) - sprite->baseline;

    if (shadow_key) {
        if (const TextSprite* shadow = native.sprite_cache.find(*shadow_key)) {
            const float pad = native.sprite_cache.pad(*shadow_key);
            const AffineTransform place = concat(
                transform, AffineTransform{squeeze / shadow->scale, 0, 0, 1 / shadow->scale,
                                           left + squeeze * (state.shadow_offset_x - pad),
                                           top + state.shadow_offset_y - pad});
            blit_sprite(context, shadow->pixels, place, paint_alpha(state.global_alpha, state.shadow_color.a));
        }
    }
    const AffineTransform place =
        concat(transform, AffineTransform{squeeze / sprite->scale, 0, 0, 1 / sprite->scale, left, top});
    blit_sprite(context, sprite->pixels, place, paint_alpha(state.global_alpha, color.a));
}

}  // namespace

void fill_text(DrawContext& context, const FillText& op) {
    draw_text(context, op.text, op.x, op.y, op.max_width, context.state.fill_style);
}

// Stroked text is drawn as filled glyphs in the stroke colour.
void stroke_text(DrawContext& context, const StrokeText& op) {
    draw_text(context, op.text, op.x, op.y, op.max_width, context.state.stroke_style);
}

}  // namespace qz
