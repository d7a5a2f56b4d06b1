#include "canvas/command_fingerprint.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "canvas/native_state.h"
#include "canvas/shape_ops.h"
#include "canvas/text_measure.h"
#include "canvas/text_ops.h"
#include "canvas/text_sprite.h"

namespace qz {
namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

int32_t floor_i32(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::floor(value), double{INT32_MIN}, double{INT32_MAX}));
}
int32_t ceil_i32(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::ceil(value), double{INT32_MIN}, double{INT32_MAX}));
}
int32_t saturate_sum(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A value of the shadow or line settings as a reach in pixels: not a
// number counts as 0 (the shadow or stroke then draws nothing).
double reach_of(float value) { return std::isnan(value) ? 0.0 : std::fabs(double{value}); }
// A blur below 0 blurs nothing.
double blur_reach(float blur) { return blur > 0 ? double{blur} : 0.0; }

void add_style(HashInput& input, const DrawStyle& style) {
    if (const Color* color = std::get_if<Color>(&style)) {
        input.byte(0).f32(color->r).f32(color->g).f32(color->b).f32(color->a);
    } else {
        input.byte(1).text(std::get<GradientSpec>(style).json);
    }
}

// Everything in the state that changes how an op draws.
void add_state(HashInput& input, const DrawState& state) {
    const AffineTransform& t = state.transform;
    input.u64(clip_hash_of(state.clip_paths));
    input.f32(t.sx).f32(t.kx).f32(t.ky).f32(t.sy).f32(t.tx).f32(t.ty);
    input.f32(state.line_width).f32(state.global_alpha).f32(state.shadow_blur);
    input.f32(state.shadow_offset_x).f32(state.shadow_offset_y);
    add_style(input, state.fill_style);
    add_style(input, state.stroke_style);
    const Color& shadow = state.shadow_color;
    input.f32(shadow.r).f32(shadow.g).f32(shadow.b).f32(shadow.a);
    input.byte(static_cast<uint8_t>(state.line_cap))
        .byte(static_cast<uint8_t>(state.line_join))
        .byte(static_cast<uint8_t>(state.composite_operation));
    input.text(state.font).text(state.text_align).text(state.text_baseline);
    input.byte(state.image_smoothing ? 1 : 0);
    input.u64(state.line_dash.size());
    for (float value : state.line_dash) input.f32(value);
}

void add_text_op(HashInput& input, const std::string& text, float x, float y, const std::optional<float>& max_width) {
    input.text(text).f32(x).f32(y).byte(max_width ? 1 : 0).f32(max_width.value_or(0));
}

// The op with its arguments (the state is added apart).
void add_command(HashInput& input, const CanvasCommand& command) {
    input.byte(static_cast<uint8_t>(command.index()));
    std::visit(Overloaded{
                   [&](const MoveTo& op) { input.f32(op.x).f32(op.y); },
                   [&](const LineTo& op) { input.f32(op.x).f32(op.y); },
                   [&](const QuadraticCurveTo& op) { input.f32(op.cpx).f32(op.cpy).f32(op.x).f32(op.y); },
                   [&](const BezierCurveTo& op) {
                       input.f32(op.c1x).f32(op.c1y).f32(op.c2x).f32(op.c2y).f32(op.x).f32(op.y);
                   },
                   [&](const Arc& op) {
                       input.f32(op.x).f32(op.y).f32(op.radius).f32(op.start).f32(op.end);
                       input.byte(op.counterclockwise ? 1 : 0);
                   },
                   [&](const Ellipse& op) {
                       input.f32(op.x).f32(op.y).f32(op.radius_x).f32(op.radius_y).f32(op.rotation);
                       input.f32(op.start).f32(op.end).byte(op.counterclockwise ? 1 : 0);
                   },
                   [&](const RectPath& op) { input.f32(op.x).f32(op.y).f32(op.w).f32(op.h); },
                   [&](const RoundRectPath& op) { input.f32(op.x).f32(op.y).f32(op.w).f32(op.h).f32(op.radius); },
                   [&](const FillPath& op) { input.byte(static_cast<uint8_t>(op.rule)); },
                   [&](const FillRect& op) { input.f32(op.x).f32(op.y).f32(op.w).f32(op.h); },
                   [&](const StrokeRect& op) { input.f32(op.x).f32(op.y).f32(op.w).f32(op.h); },
                   [&](const ClearRect& op) { input.f32(op.x).f32(op.y).f32(op.w).f32(op.h); },
                   [&](const DrawImage& op) {
                       input.u64(op.source).f32(op.sx).f32(op.sy).f32(op.sw).f32(op.sh);
                       input.f32(op.dx).f32(op.dy).f32(op.dw).f32(op.dh);
                   },
                   [&](const FillText& op) { add_text_op(input, op.text, op.x, op.y, op.max_width); },
                   [&](const StrokeText& op) { add_text_op(input, op.text, op.x, op.y, op.max_width); },
                   [&](const PutImageData& op) {
                       input.i32(op.x).i32(op.y).i32(op.w).i32(op.h).u64(op.bytes.size()).bytes(op.bytes);
                   },
                   [&](const auto&) {},
               },
               command);
}

// The version of what a drawImage reads: the canvas itself (changing as
// the batch draws), another canvas's stamp, an image (immutable), or
// nothing yet.
uint64_t source_version(const FingerprintContext& context, uint32_t source) {
    if (source == context.canvas_id) return UINT64_MAX;
    const NativeState& native = context.native;
    if (auto canvas = native.canvas_table.find(source); canvas != native.canvas_table.end()) {
        return canvas->second.version;
    }
    return native.image_table.contains(source) ? 1 : 0;
}

// How far outside a shape the op can draw: anti-aliasing, and the shadow
// when its colour shows, moved by device pixels and blurred over twice the
// blur. Text boxes are worked out apart (`text_print`).
double base_margin(const DrawState& state, double stretch) {
    double margin = 2;
    if (state.shadow_color.a > 0) {
        const double grow = std::max(stretch, 1.0);
        const double offset = std::max(reach_of(state.shadow_offset_x), reach_of(state.shadow_offset_y));
        margin += grow * (2 * blur_reach(state.shadow_blur) + offset + 2);
    }
    return margin;
}

// The device box of the user-space bounds (left, top, right, bottom).
PixelRect mapped_bounds(const AffineTransform& t, double left, double top, double right, double bottom,
                        double margin) {
    const std::array<std::array<double, 2>, 4> corners{{{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& [px, py] : corners) {
        const double mx = double{t.sx} * px + double{t.kx} * py + t.tx;
        const double my = double{t.ky} * px + double{t.sy} * py + t.ty;
        x0 = std::fmin(x0, mx);
        y0 = std::fmin(y0, my);
        x1 = std::fmax(x1, mx);
        y1 = std::fmax(y1, my);
    }
    return PixelRect{floor_i32(x0 - margin), floor_i32(y0 - margin), ceil_i32(x1 + margin), ceil_i32(y1 + margin)};
}

PixelRect path_box(const PathBuilder& path, const AffineTransform& transform, double margin) {
    if (!path.finishable()) return PixelRect{};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const PathPoint& point : path.points()) {
        left = std::fmin(left, double{point.x});
        top = std::fmin(top, double{point.y});
        right = std::fmax(right, double{point.x});
        bottom = std::fmax(bottom, double{point.y});
    }
    return mapped_bounds(transform, left, top, right, bottom, margin);
}

// The box of a text op, and whether it is drawn from its sprite with
// filtering: text is copied to whole pixels unless the transform skews or
// stretches it, maxWidth squeezes it, or the sprite had to be made smaller
// than asked.
struct TextPrint {
    PixelRect box;
    bool filtered = false;
};

// The width of a text: its sprite's, made now when neither it nor the
// width is known yet (the op draws from it anyway, and one layout serves
// both); the measured width for text of several lines.
float text_width(const FingerprintContext& context, const std::string& text, const DrawStyle& style, double scale) {
    NativeState& native = context.native;
    const DrawState& state = context.state;
    if (text.find('\n') != std::string::npos || !native.font_system.has_fonts()) {
        return measure_text(native, state.font, text);
    }
    const Color color = text_color(style);
    const std::string key = text_sprite_key(state.font, text, color, static_cast<float>(scale));
    if (const TextSprite* sprite = native.sprite_cache.find(key)) return sprite->text_width;
    if (const auto found = native.measure_cache.widths.find(state.font + '\x01' + text);
        found != native.measure_cache.widths.end()) {
        return found->second;
    }
    if (render_text_sprite(native, state.font, text, color, static_cast<float>(scale))) {
        if (const TextSprite* sprite = native.sprite_cache.find(key)) return sprite->text_width;
    }
    return measure_text(native, state.font, text);
}

// The box of a text's shadow: the text's box moved by the shadow offset,
// which moves a text's shadow in user units under the transform (squeezed
// with the text), grown by twice the blur. A NaN offset counts as 0.
PixelRect text_shadow_box(const DrawState& state, double stretch, float left, float top, float width, float height,
                          float squeeze, double margin) {
    const auto offset = [](float value) { return std::isnan(value) ? 0.0f : value; };
    const double grow = std::max(stretch, 1.0);
    return mapped_box(state.transform, left + squeeze * offset(state.shadow_offset_x),
                      top + offset(state.shadow_offset_y), width, height,
                      margin + grow * (2 * blur_reach(state.shadow_blur) + 2));
}

TextPrint text_print(const FingerprintContext& context, const std::string& text, const DrawStyle& style, float x,
                     float y, const std::optional<float>& max_width, double stretch) {
    if (text.empty()) return TextPrint{};
    const DrawState& state = context.state;
    const AffineTransform& t = state.transform;
    const float size = state.font_size;
    const double scale = text_raster_scale(t);
    const float w = text_width(context, text, style, scale);
    const float align = align_offset(state.text_align, w);
    // Sprites are rasterized a few pixels wider than the text and placed
    // to whole pixels; anti-aliasing reaches 2 more.
    const double margin = 2 + 2 + 4 * stretch / scale;
    const float left = x - align - 0.2f * size, top = y - 1.6f * size, width = w + 0.4f * size, height = 3.2f * size;
    TextPrint print;
    print.box = mapped_box(t, left, top, width, height, margin);
    const double squeeze = max_width && *max_width > 0 && *max_width < w ? *max_width / w : 1.0;
    if (state.shadow_color.a > 0) {
        // Only what lies on the canvas counts: a text drawn off the canvas
        // to leave its shadow alone touches where the shadow is.
        const PixelRect shadow =
            text_shadow_box(state, stretch, left, top, width, height, static_cast<float>(squeeze), margin);
        const PixelRect whole{0, 0, saturate_sum(context.canvas_width), saturate_sum(context.canvas_height)};
        const bool text_shows = overlaps(print.box, whole), shadow_shows = overlaps(shadow, whole);
        if (shadow_shows && !text_shows) print.box = shadow;
        else if (shadow_shows || !text_shows) print.box = united(print.box, shadow);
    }
    const double sprite_w = std::ceil(w * scale) + 4, sprite_h = std::ceil(1.3 * size * scale) + 4;
    const bool reduced = size * scale > max_device_font_size || sprite_w > max_sprite_side ||
                         sprite_h > max_sprite_side || sprite_w * sprite_h > max_sprite_pixels;
    const bool copied = std::fabs(t.sx * squeeze / scale - 1) < 0.002 && std::fabs(t.sy / scale - 1) < 0.002 &&
                        std::fabs(t.kx / scale) < 1e-4 && std::fabs(t.ky * squeeze / scale) < 1e-4;
    print.filtered = reduced || !copied;
    return print;
}

}  // namespace

// Numbers go in as the machine holds them, which is little-endian.
static_assert(std::endian::native == std::endian::little);
HashInput& HashInput::u64(uint64_t value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
}

HashInput& HashInput::i32(int32_t value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
}

HashInput& HashInput::f32(float value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
}

HashInput& HashInput::byte(uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
}

HashInput& HashInput::text(std::string_view value) {
    bytes_.append(value);
    return byte(0xFF);
}

HashInput& HashInput::bytes(std::span<const uint8_t> value) {
    bytes_.append(reinterpret_cast<const char*>(value.data()), value.size());
    return *this;
}

uint64_t HashInput::digest() const { return XXH3_64bits(bytes_.data(), bytes_.size()); }

uint64_t clip_path_hash(HashInput& input, const ClipChain& outer, const DevicePath& path) {
    input.clear();
    input.u64(clip_hash_of(outer)).u64(path.verbs.size());
    for (PathVerb verb : path.verbs) input.byte(static_cast<uint8_t>(verb));
    input.bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(path.coords.data()),
                                         path.coords.size() * sizeof(double)));
    return input.digest();
}

uint64_t next_path_hash(HashInput& input, uint64_t path_hash, const CanvasCommand& command) {
    if (std::holds_alternative<BeginPath>(command) || std::holds_alternative<ResetState>(command)) return 0;
    input.clear();
    input.u64(path_hash);
    add_command(input, command);
    return input.digest();
}

DrawingOpPrint fingerprint_drawing_op(const FingerprintContext& context, const CanvasCommand& command) {
    const DrawState& state = context.state;
    const AffineTransform& t = state.transform;
    HashInput& input = context.scratch.input;
    input.clear();
    if (std::holds_alternative<ClearRect>(command)) {
        // A clear only depends on where it clears: a clear whose style
        // changed redraws nothing.
        input.u64(clip_hash_of(state.clip_paths));
        input.f32(t.sx).f32(t.kx).f32(t.ky).f32(t.sy).f32(t.tx).f32(t.ty);
    } else {
        add_state(input, state);
    }
    add_command(input, command);
    const bool path_op = std::holds_alternative<FillPath>(command) || std::holds_alternative<StrokePath>(command);
    input.u64(path_op ? context.path_hash : 0);
    if (const auto* draw = std::get_if<DrawImage>(&command)) input.u64(source_version(context, draw->source));

    const double stretch = max_stretch(t);
    const double margin = base_margin(state, stretch);
    // A stroke reaches half its width beyond the path, and miter joins
    // twice its width (the miter limit is 4).
    const double stroke_margin = margin + 2 * reach_of(state.line_width) * stretch;
    const PixelRect whole{0, 0, saturate_sum(context.canvas_width), saturate_sum(context.canvas_height)};
    bool filtered = false;
    const auto text = [&](const std::string& words, const DrawStyle& style, float x, float y,
                          const std::optional<float>& max_width) {
        const TextPrint print = text_print(context, words, style, x, y, max_width, stretch);
        filtered = print.filtered;
        return print.box;
    };
    PixelRect box = std::visit(
        Overloaded{
            [&](const FillPath&) { return path_box(context.path, t, margin); },
            [&](const StrokePath&) { return path_box(context.path, t, stroke_margin); },
            [&](const FillRect& op) { return mapped_box(t, op.x, op.y, op.w, op.h, margin); },
            [&](const StrokeRect& op) { return mapped_box(t, op.x, op.y, op.w, op.h, stroke_margin); },
            [&](const ClearRect& op) { return mapped_box(t, op.x, op.y, op.w, op.h, margin); },
            [&](const DrawImage& op) {
                filtered = state.image_smoothing && !copies_texels(op, t);
                return mapped_box(t, op.dx, op.dy, op.dw, op.dh, margin);
            },
            [&](const FillText& op) { return text(op.text, state.fill_style, op.x, op.y, op.max_width); },
            [&](const StrokeText& op) { return text(op.text, state.stroke_style, op.x, op.y, op.max_width); },
            [&](const PutImageData& op) {
                return PixelRect{op.x, op.y, saturate_sum(int64_t{op.x} + op.w), saturate_sum(int64_t{op.y} + op.h)};
            },
            [&](const auto&) { return whole; },
        },
        command);
    // The clip limits what an op draws, except for clears (their box is
    // kept whole) and putImageData, which ignores the clip.
    const bool clipped = !std::holds_alternative<ClearRect>(command) && !std::holds_alternative<PutImageData>(command);
    if (clipped && state.clip_bounds) box = intersect(box, *state.clip_bounds);
    return DrawingOpPrint{CommandFingerprint{input.digest(), 1, box}, filtered};
}

bool copies_texels(const DrawImage& draw, const AffineTransform& t) {
    const auto whole = [](float v) { return std::isfinite(v) && v == std::floor(v); };
    return t.sx == 1 && t.sy == 1 && t.kx == 0 && t.ky == 0 && whole(t.tx) && whole(t.ty) && whole(draw.sx) &&
           whole(draw.sy) && whole(draw.dx) && whole(draw.dy) && draw.sw == draw.dw && draw.sh == draw.dh &&
           whole(draw.sw) && whole(draw.sh);
}

PixelRect mapped_box(const AffineTransform& t, float x, float y, float w, float h, double margin) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0) {
        return PixelRect{};
    }
    return mapped_bounds(t, x, y, double{x} + w, double{y} + h, margin);
}

}  // namespace qz
