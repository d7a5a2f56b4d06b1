#include "canvas/canvas_paint.h"

#include <algorithm>
#include <cmath>

#include "canvas/canvas_raster.h"

namespace qz {

float paint_alpha(float global_alpha, float color_alpha) {
    const float a = std::clamp(std::clamp(global_alpha, 0.0f, 1.0f) * color_alpha, 0.0f, 1.0f);
    return std::isfinite(a) ? a : 0.0f;
}

CairoPattern solid_pattern(const Color& color, float global_alpha) {
    return CairoPattern(cairo_pattern_create_rgba(color.r, color.g, color.b, paint_alpha(global_alpha, color.a)));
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
    CairoPattern pattern(spec.linear ? cairo_pattern_create_linear(spec.x0, spec.y0, spec.x1, spec.y1)
                                     : cairo_pattern_create_radial(spec.x0, spec.y0, spec.r0, spec.x1, spec.y1, spec.r1));
    for (const GradientStop& stop : spec.stops) {
        const float offset = std::isnan(stop.offset) ? 0.0f : std::clamp(stop.offset, 0.0f, 1.0f);
        cairo_pattern_add_color_stop_rgba(pattern.get(), offset, stop.color.r, stop.color.g, stop.color.b,
                                          paint_alpha(global_alpha, stop.color.a));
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
