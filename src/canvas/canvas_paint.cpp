#include "canvas/canvas_paint.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "canvas/canvas_raster.h"

namespace qz {

float paint_alpha(float global_alpha, float color_alpha) {
    const float a = std::clamp(std::clamp(global_alpha, 0.0f, 1.0f) * color_alpha, 0.0f, 1.0f);
    return std::isfinite(a) ? a : 0.0f;
}

namespace {

// cairo makes a component of value v (0..1) 16 bits as v × (65536 − 1e-5)
// truncated, and pixman keeps the high byte: the middle of byte b's range
// gives b.
double cairo_component(unsigned byte) { return (byte + 0.5) / 256.0; }

}  // namespace

double cairo_opacity(float alpha) { return cairo_component(channel_byte(alpha)); }

CairoPattern solid_pattern(const Color& color, float global_alpha) {
    const std::array<uint8_t, 4> bytes = color_bytes(color);
    const unsigned alpha = channel_byte(paint_alpha(global_alpha, color.a));
    if (alpha == 0) return CairoPattern(cairo_pattern_create_rgba(0, 0, 0, 0));
    // cairo multiplies each channel by the alpha: the channel handed over is
    // the premultiplied byte's middle over the alpha's.
    const double a = cairo_component(alpha);
    const auto channel = [&](uint8_t byte) { return cairo_component(times_byte(byte, alpha)) / a; };
    return CairoPattern(cairo_pattern_create_rgba(channel(bytes[0]), channel(bytes[1]), channel(bytes[2]), a));
}

namespace {

CairoPattern transparent() { return CairoPattern(cairo_pattern_create_rgba(0, 0, 0, 0)); }

}  // namespace

CairoPattern make_paint(const DrawStyle& style, float global_alpha, const AffineTransform& transform) {
    if (const Color* color = std::get_if<Color>(&style)) return solid_pattern(*color, global_alpha);
    const GradientSpec& spec = std::get<GradientSpec>(style);
    if (spec.stops.empty() || !invertible(transform)) return transparent();
    if (spec.linear ? spec.x0 == spec.x1 && spec.y0 == spec.y1
                    : spec.r0 < 0 || spec.r1 < 0 || (spec.x0 == spec.x1 && spec.y0 == spec.y1 && spec.r0 == spec.r1)) {
        return transparent();
    }
    // Stops in bytes, the alpha with the global alpha in it: pixman's
    // gradients premultiply those with rounding.
    const auto stop_bytes = [&](const GradientStop& stop) {
        std::array<uint8_t, 4> bytes = color_bytes(stop.color);
        bytes[3] = channel_byte(paint_alpha(global_alpha, stop.color.a));
        return bytes;
    };
    // A linear gradient of one colour is that colour everywhere (pad
    // spread), and cairo would paint it as a solid colour premultiplied in
    // 16 bits: it is painted as the solid colour here.
    const std::array<uint8_t, 4> first = stop_bytes(spec.stops.front());
    if (spec.linear && std::all_of(spec.stops.begin(), spec.stops.end(),
                                   [&](const GradientStop& stop) { return stop_bytes(stop) == first; })) {
        return solid_pattern(spec.stops.front().color, global_alpha);
    }
    CairoPattern pattern(spec.linear ? cairo_pattern_create_linear(spec.x0, spec.y0, spec.x1, spec.y1)
                                     : cairo_pattern_create_radial(spec.x0, spec.y0, spec.r0, spec.x1, spec.y1, spec.r1));
    for (const GradientStop& stop : spec.stops) {
        const float offset = std::isnan(stop.offset) ? 0.0f : std::clamp(stop.offset, 0.0f, 1.0f);
        const std::array<uint8_t, 4> bytes = stop_bytes(stop);
        cairo_pattern_add_color_stop_rgba(pattern.get(), offset, bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0,
                                          bytes[3] / 255.0);
    }
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    // The gradient lives in user space; sources are set in device space.
    cairo_matrix_t matrix = cairo_matrix_of(transform);
    if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) return transparent();
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return transparent();
    return pattern;
}

}  // namespace qz
