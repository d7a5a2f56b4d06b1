#include "canvas/canvas_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "canvas/clip_mask.h"

namespace qz {
namespace {

// cairo keeps coordinates in 24.8 fixed point, which wraps near 8.4
// million; geometry beyond this is cut to the target's neighbourhood first.
constexpr double coordinate_limit = 4194304.0;

constexpr std::array<cairo_operator_t, 18> cairo_operators{
    CAIRO_OPERATOR_OVER,       // source-over
    CAIRO_OPERATOR_SOURCE,     // copy
    CAIRO_OPERATOR_XOR,        // xor
    CAIRO_OPERATOR_ADD,        // lighter
    CAIRO_OPERATOR_MULTIPLY,   // multiply
    CAIRO_OPERATOR_SCREEN,     // screen
    CAIRO_OPERATOR_OVERLAY,    // overlay
    CAIRO_OPERATOR_DARKEN,     // darken
    CAIRO_OPERATOR_LIGHTEN,    // lighten
    CAIRO_OPERATOR_DIFFERENCE, // difference
    CAIRO_OPERATOR_HARD_LIGHT, // hard-light
    CAIRO_OPERATOR_COLOR_DODGE,// color-dodge
    CAIRO_OPERATOR_IN,         // source-in
    CAIRO_OPERATOR_OUT,        // source-out
    CAIRO_OPERATOR_ATOP,       // source-atop
    CAIRO_OPERATOR_DEST_IN,    // destination-in
    CAIRO_OPERATOR_DEST_OUT,   // destination-out
    CAIRO_OPERATOR_DEST_OVER,  // destination-over
};

// Operators that cairo applies to the destination outside the shape too.
bool unbounded(cairo_operator_t op) {
    return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
           op == CAIRO_OPERATOR_DEST_ATOP;
}

// Curves are flattened to a quarter pixel, as browsers' rasterizers do;
// cairo's default tenth of a pixel makes strokes half again as slow.
constexpr double flattening_tolerance = 0.25;

bool fits(const PathBounds& b) {
    return b.left > -coordinate_limit && b.top > -coordinate_limit && b.right < coordinate_limit &&
           b.bottom < coordinate_limit;
}

void emit(cairo_t* context, const DevicePath& path) {
    size_t at = 0;
    const std::vector<double>& c = path.coords;
    for (PathVerb verb : path.verbs) {
        switch (verb) {
            case PathVerb::move: cairo_move_to(context, c[at], c[at + 1]); at += 2; break;
            case PathVerb::line: cairo_line_to(context, c[at], c[at + 1]); at += 2; break;
            case PathVerb::cubic:
                cairo_curve_to(context, c[at], c[at + 1], c[at + 2], c[at + 3], c[at + 4], c[at + 5]);
                at += 6;
                break;
            case PathVerb::close: cairo_close_path(context); break;
            case PathVerb::quad: break;  // mapped paths hold no quadratics
        }
    }
}

// Whether cairo may keep a clip path as more than one rectangle: one whose
// edges are all horizontal or vertical, not a single rectangle. Other
// paths it keeps as paths, under which it does not use its coarse
// rasterizer.
bool clips_in_pieces(const DevicePath& path) {
    if (!axis_aligned(path)) return false;
    const auto moves = std::count(path.verbs.begin(), path.verbs.end(), PathVerb::move);
    const auto lines = std::count(path.verbs.begin(), path.verbs.end(), PathVerb::line);
    return moves > 1 || lines > 4;
}

// The rectangle a clip path is when it is one rectangle on whole pixels.
std::optional<PixelRect> whole_pixel_rectangle(const DevicePath& path) {
    if (!axis_aligned(path) || !on_whole_pixels(path) || clips_in_pieces(path) || !fits(path.bounds)) {
        return std::nullopt;
    }
    const PathBounds& b = path.bounds;
    return PixelRect{static_cast<int32_t>(b.left), static_cast<int32_t>(b.top), static_cast<int32_t>(b.right),
                     static_cast<int32_t>(b.bottom)};
}

// A device box rounded out to whole pixels, `margin` more on every side.
PixelRect pixels_around(const PathBounds& b, int margin) {
    const auto pixel = [](double value, double otherwise) {
        return static_cast<int32_t>(std::isfinite(value) ? std::clamp(value, -coordinate_limit, coordinate_limit)
                                                         : otherwise);
    };
    return PixelRect{pixel(std::floor(b.left) - margin, -coordinate_limit),
                     pixel(std::floor(b.top) - margin, -coordinate_limit),
                     pixel(std::ceil(b.right) + margin, coordinate_limit),
                     pixel(std::ceil(b.bottom) + margin, coordinate_limit)};
}

PathBounds meet(const PathBounds& a, const PathBounds& b) {
    return PathBounds{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
}

// The paths of a clip chain, outermost first.
std::vector<const ClipPath*> outermost_first(const ClipChain& clip) {
    std::vector<const ClipPath*> chain;
    for (const ClipPath* path = clip.get(); path != nullptr; path = path->outer.get()) chain.push_back(path);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

cairo_line_cap_t cairo_cap(LineCap cap) {
    switch (cap) {
        case LineCap::round: return CAIRO_LINE_CAP_ROUND;
        case LineCap::square: return CAIRO_LINE_CAP_SQUARE;
        case LineCap::butt: break;
    }
    return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t cairo_join(LineJoin join) {
    switch (join) {
        case LineJoin::round: return CAIRO_LINE_JOIN_ROUND;
        case LineJoin::bevel: return CAIRO_LINE_JOIN_BEVEL;
        case LineJoin::miter:
        case LineJoin::miter_clip: break;
    }
    return CAIRO_LINE_JOIN_MITER;
}

// How far beyond the target a stroked device path may reach and still
// touch it: four widths at the transform's scale, whatever its miters.
double stroke_path_margin(const StrokeSettings& stroke, const AffineTransform& transform) {
    const double scale = std::sqrt(std::fabs(determinant(transform)));
    return stroke.width * 4 * std::max(scale, 1.0);
}

// The dash list as cairo is given it. cairo 1.16 draws the caps of a
// dash of length 0 only when it is the first of the list, and drops every
// later one; each such dash between two gaps is given a length far below
// a pixel, taken from the gap after it. (One beside a gap of 0 lies within
// the caps of the dash it touches.)
std::vector<double> cairo_dash(const std::vector<double>& dash, LineCap cap) {
    std::vector<double> list = dash;
    if (cap == LineCap::butt) return list;
    double sum = 0;
    for (double value : dash) sum += value;
    const double tiny = sum * 0x1p-30;
    for (size_t i = 2; i + 1 < list.size(); i += 2) {
        if (list[i] == 0 && list[i - 1] > 0 && list[i + 1] > tiny) {
            list[i] = tiny;
            list[i + 1] -= tiny;
        }
    }
    return list;
}

}  // namespace

void set_stroke_style(cairo_t* context, const StrokeSettings& stroke, const AffineTransform& transform,
                      cairo_antialias_t antialias) {
    const cairo_matrix_t matrix = cairo_matrix_of(transform);
    cairo_transform(context, &matrix);
    cairo_set_line_width(context, stroke.width);
    cairo_set_line_cap(context, cairo_cap(stroke.cap));
    cairo_set_line_join(context, cairo_join(stroke.join));
    cairo_set_miter_limit(context, stroke_miter_limit);
    const std::vector<double> dash = cairo_dash(stroke.dash, stroke.cap);
    cairo_set_dash(context, dash.empty() ? nullptr : dash.data(), static_cast<int>(dash.size()), 0);
    cairo_set_antialias(context, antialias);
}

CairoContext raster_context(cairo_surface_t* surface) {
    CairoContext context(cairo_create(surface));
    cairo_set_tolerance(context.get(), flattening_tolerance);
    return context;
}

cairo_operator_t cairo_operator_for(CompositeOperation operation) {
    const auto index = static_cast<size_t>(operation);
    return index < cairo_operators.size() ? cairo_operators[index] : CAIRO_OPERATOR_OVER;
}

bool invertible(const AffineTransform& t) {
    const double det = determinant(t);
    return std::isfinite(det) && det != 0 && std::isfinite(t.tx) && std::isfinite(t.ty) &&
           std::fabs(det) > 1e-30;
}

cairo_matrix_t cairo_matrix_of(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.sx, t.ky, t.kx, t.sy, t.tx, t.ty);
    return m;
}

PixelRect padded(const PixelRect& rect, uint32_t width, uint32_t height) {
    return PixelRect{std::max(rect.x0 - area_pad, 0), std::max(rect.y0 - area_pad, 0),
                     std::min(rect.x1 + area_pad, static_cast<int32_t>(width)),
                     std::min(rect.y1 + area_pad, static_cast<int32_t>(height))};
}

CanvasRaster::CanvasRaster(Pixmap& target, std::span<const PixelRect> limits)
    : target_(target),
      limits_(limits.begin(), limits.end()),
      limited_(!limits.empty()),
      surface_(pixmap_surface(target)),
      context_(raster_context(surface_.get())) {
    if (!limited_) limits_.push_back(PixelRect{0, 0, static_cast<int32_t>(target.width), static_cast<int32_t>(target.height)});
}

CanvasRaster::~CanvasRaster() {
    context_.reset();
    cairo_surface_flush(surface_.get());
    cairo_surface_finish(surface_.get());
}

void CanvasRaster::flush() { cairo_surface_flush(surface_.get()); }

void CanvasRaster::mark_dirty() { cairo_surface_mark_dirty(surface_.get()); }

void CanvasRaster::use_clip(const DrawState& state) {
    if (clip_applied_ && applied_clip_ == state.clip_paths) return;
    cairo_t* cr = context_.get();
    // One clip more than the one in force: only the new path is added.
    if (clip_applied_ && state.clip_paths && state.clip_paths->outer == applied_clip_) {
        cairo_new_path(cr);
        append_path(cr, state.clip_paths->path, 2, true);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        cairo_clip(cr);
        applied_clip_ = state.clip_paths;
        take_in_clip(state.clip_paths->path);
        return;
    }
    cairo_reset_clip(cr);
    if (limited_) {
        // The union of the limits (same-direction rectangles, non-zero).
        cairo_new_path(cr);
        for (const PixelRect& r : limits_) cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
    }
    clip_to_chain(cr, state.clip_paths, keep_box(2));
    applied_clip_ = state.clip_paths;
    clip_applied_ = true;
    clip_on_whole_pixels_ = true;
    clip_in_pieces_ = false;
    frame_.reset();
    frame_paths_ = 0;
    inner_on_whole_pixels_ = true;
    inner_bounds_.reset();
    for (const ClipPath* path : outermost_first(state.clip_paths)) take_in_clip(path->path);
}

void CanvasRaster::take_in_clip(const DevicePath& path) {
    const bool whole = axis_aligned(path) && on_whole_pixels(path);
    clip_on_whole_pixels_ = clip_on_whole_pixels_ && whole;
    clip_in_pieces_ = clip_in_pieces_ || clips_in_pieces(path);
    // Rectangles on whole pixels join the frame until another path comes.
    if (!inner_bounds_) {
        if (const std::optional<PixelRect> rect = whole_pixel_rectangle(path)) {
            frame_ = frame_ ? intersect(*frame_, *rect) : *rect;
            ++frame_paths_;
            return;
        }
    }
    inner_on_whole_pixels_ = inner_on_whole_pixels_ && whole;
    inner_bounds_ = inner_bounds_ ? meet(*inner_bounds_, path.bounds) : path.bounds;
}

void append_fitted_path(cairo_t* context, const DevicePath& path, const PathBounds& keep, bool fill) {
    if (fits(path.bounds)) {
        emit(context, path);
        return;
    }
    emit(context, clip_path_to_box(path, keep, fill));
}

void clip_to_chain(cairo_t* context, const ClipChain& clip, const PathBounds& keep, size_t outermost_left_out) {
    // Outermost first; cairo intersects each with the clip so far.
    const std::vector<const ClipPath*> chain = outermost_first(clip);
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(context, CAIRO_ANTIALIAS_DEFAULT);
    for (size_t i = std::min(outermost_left_out, chain.size()); i < chain.size(); ++i) {
        cairo_new_path(context);
        append_fitted_path(context, chain[i]->path, keep, true);
        cairo_clip(context);
    }
    cairo_new_path(context);
}

PathBounds CanvasRaster::keep_box(double margin) const {
    const double reach = std::clamp(margin, 0.0, coordinate_limit / 4) + 16;
    return PathBounds{-reach, -reach, target_.width + reach, target_.height + reach};
}

void CanvasRaster::append_path(cairo_t* context, const DevicePath& path, double margin, bool fill) const {
    append_fitted_path(context, path, keep_box(margin), fill);
}

void CanvasRaster::fill_shape(cairo_t* context, const DevicePath& path, FillRule rule, bool antialias) const {
    cairo_new_path(context);
    append_path(context, path, 2, true);
    cairo_set_fill_rule(context, rule == FillRule::evenodd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(context, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_fill(context);
}

StrokeRaster CanvasRaster::stroke_raster(const DevicePath& path, const StrokeSettings& stroke,
                                         const AffineTransform& transform) const {
    return plan_stroke_raster(path, stroke, transform, applied_clip_, frame_paths_, target_.width, target_.height,
                              clip_in_pieces_);
}

void CanvasRaster::stroke_shape(cairo_t* context, const DevicePath& path, const StrokeSettings& stroke,
                                const AffineTransform& transform, const StrokeRaster& raster) {
    // The marker widens the box of the target's own rasterizer, and the
    // clip cuts it; a coverage surface of another size has another box,
    // and no clip.
    const bool on_target = context == context_.get();
    if (raster.covers && !on_target) {
        const PixelRect& box = *raster.within;
        cairo_new_path(context);
        cairo_rectangle(context, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        cairo_fill(context);
        return;
    }
    if (on_target && raster.scratch) {
        stroke_through_scratch(context, path, stroke, transform, raster);
        return;
    }
    cairo_new_path(context);
    append_path(context, path, stroke_path_margin(stroke, transform), false);
    const bool marked = on_target && raster.marker;
    std::optional<Pixmap> kept;
    if (marked) {
        const StrokeMarker& marker = *raster.marker;
        cairo_move_to(context, marker.x0, marker.y0);
        cairo_line_to(context, marker.x1, marker.y1);
        flush();
        kept = copy_area(target_, marker.box);
    }
    cairo_save(context);
    // Strokes are drawn through `draw_in`, under the area's rectangle and
    // the canvas clip, never under the limits' union.
    const bool coarse =
        raster.antialias == CAIRO_ANTIALIAS_FAST && (on_target || (!raster.marker && !raster.scratch && !raster.under_clip));
    set_stroke_style(context, stroke, transform, coarse ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_DEFAULT);
    cairo_stroke(context);
    cairo_restore(context);
    if (kept) {
        flush();
        put_back_uncovered(*kept, raster.marker->box, target_, {});
        mark_dirty();
    }
}

void CanvasRaster::stroke_through_scratch(cairo_t* context, const DevicePath& path, const StrokeSettings& stroke,
                                          const AffineTransform& transform, const StrokeRaster& raster) const {
    const PixelRect& area = *raster.scratch;
    const int width_px = area.x1 - area.x0, height_px = area.y1 - area.y0;
    CairoSurface coverage(cairo_image_surface_create(CAIRO_FORMAT_A8, width_px, height_px));
    if (cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS) return;
    if (raster.covers) {
        cairo_surface_flush(coverage.get());
        std::memset(cairo_image_surface_get_data(coverage.get()), 255,
                    static_cast<size_t>(cairo_image_surface_get_stride(coverage.get())) * height_px);
    } else {
        // On its side, target column x is row x - x0.
        CairoSurface turned;
        if (raster.transposed) {
            turned.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, height_px, width_px));
            if (cairo_surface_status(turned.get()) != CAIRO_STATUS_SUCCESS) return;
        }
        CairoContext scratch = raster_context(turned ? turned.get() : coverage.get());
        cairo_t* cr = scratch.get();
        if (turned) {
            const cairo_matrix_t quarter{0, 1, 1, 0, static_cast<double>(-area.y0), static_cast<double>(-area.x0)};
            cairo_set_matrix(cr, &quarter);
        } else {
            cairo_translate(cr, -area.x0, -area.y0);
        }
        append_path(cr, path, stroke_path_margin(stroke, transform), false);
        if (raster.marker) {
            cairo_move_to(cr, raster.marker->x0, raster.marker->y0);
            cairo_line_to(cr, raster.marker->x1, raster.marker->y1);
        }
        set_stroke_style(cr, stroke, transform, raster.antialias);
        cairo_stroke(cr);
        if (turned) {
            cairo_surface_flush(turned.get());
            cairo_surface_flush(coverage.get());
            const uint8_t* from = cairo_image_surface_get_data(turned.get());
            const int from_stride = cairo_image_surface_get_stride(turned.get());
            uint8_t* to = cairo_image_surface_get_data(coverage.get());
            const int to_stride = cairo_image_surface_get_stride(coverage.get());
            for (int x = 0; x < width_px; ++x) {
                const uint8_t* row = from + static_cast<ptrdiff_t>(x) * from_stride;
                for (int y = 0; y < height_px; ++y) to[static_cast<ptrdiff_t>(y) * to_stride + x] = row[y];
            }
        }
    }
    cairo_surface_flush(coverage.get());
    uint8_t* rows = cairo_image_surface_get_data(coverage.get());
    const int stride = cairo_image_surface_get_stride(coverage.get());
    // The marker's pixels are not the stroke's.
    if (raster.marker) {
        const PixelRect drawn = intersect(raster.marker->box, area);
        for (int32_t y = drawn.y0; y < drawn.y1; ++y) {
            std::memset(rows + static_cast<ptrdiff_t>(y - area.y0) * stride + (drawn.x0 - area.x0), 0,
                        static_cast<size_t>(drawn.x1 - drawn.x0));
        }
    }
    if (!applied_clip_) {
        cairo_surface_mark_dirty(coverage.get());
        cairo_mask_surface(context, coverage.get(), area.x0, area.y0);
        return;
    }
    // Under a canvas clip the coverage takes the clip's in, and is painted
    // through whole pixels only: cairo masks through a clip of several
    // rectangles one rectangle at a time, and a pixel that two of them
    // share gets only one of their parts.
    if (const std::optional<std::vector<uint8_t>> clip = build_clip_mask(applied_clip_, area)) {
        const auto width = static_cast<size_t>(area.x1 - area.x0);
        for (size_t y = 0; y < static_cast<size_t>(area.y1 - area.y0); ++y) {
            uint8_t* row = rows + static_cast<ptrdiff_t>(y) * stride;
            const uint8_t* inside = clip->data() + y * width;
            for (size_t x = 0; x < width; ++x) row[x] = times_byte(row[x], inside[x]);
        }
    }
    cairo_surface_mark_dirty(coverage.get());
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(context, &x0, &y0, &x1, &y1);
    cairo_save(context);
    cairo_reset_clip(context);
    cairo_rectangle(context, std::floor(x0), std::floor(y0), std::ceil(x1) - std::floor(x0), std::ceil(y1) - std::floor(y0));
    cairo_clip(context);
    cairo_mask_surface(context, coverage.get(), area.x0, area.y0);
    cairo_restore(context);
}

void CanvasRaster::composite(CompositeOperation operation, const PathBounds& bounds,
                             const std::function<void(cairo_t*)>& source, const std::function<void(cairo_t*, double)>& shape,
                             double source_alpha, Cut cut, bool shaped_by_clip) {
    const cairo_operator_t op = cairo_operator_for(operation);
    const auto draw = [&] {
        if (unbounded(op)) {
            composite_outside_shape(op, bounds, source, shape, source_alpha);
            return;
        }
        cairo_t* cr = context_.get();
        cairo_save(cr);
        cairo_set_operator(cr, op);
        source(cr);
        shape(cr, source_alpha);
        cairo_restore(cr);
        cairo_new_path(cr);
    };
    draw_in(bounds, cut, draw, shaped_by_clip);
}

void CanvasRaster::draw_in(const PathBounds& bounds, Cut cut, const std::function<void()>& draw, bool shaped_by_clip) {
    const PixelRect target{0, 0, static_cast<int32_t>(target_.width), static_cast<int32_t>(target_.height)};
    const PixelRect reach = intersect(pixels_around(bounds, 0), target);
    // Nothing shows outside the frame.
    if (frame_ && !overlaps(*frame_, reach)) return;
    const bool framed = frame_ && (!inner_on_whole_pixels_ || cut == Cut::inexactly);
    // Drawn in its own area whatever the limits, as every redraw of it is.
    const bool own_area = shaped_by_clip && applied_clip_;
    if ((!limited_ && !framed && !own_area) || (cut == Cut::exactly && clip_on_whole_pixels_)) {
        draw();
        return;
    }
    // The drawing's extent, a pixel more, on the target.
    PixelRect area = intersect(pixels_around(bounds, 1), target);
    if (area == PixelRect{}) return;
    // cairo shapes a drawing by the part of the clip around it: a frame
    // that holds the drawing leaves it as it is without the frame, while
    // one that cuts it cuts it inexactly, or can turn the clips inside on
    // whole pixels there, or change where their edges cross it, and cairo
    // then fills and samples it another way. Such a drawing is drawn
    // without the frame, and the pixels it changed outside are put back.
    const bool unframed = framed && !holds(*frame_, reach);
    if (!limited_ && !unframed && !own_area) {
        draw();
        return;
    }
    std::vector<PixelRect> framed_limits;
    if (unframed) {
        // Nothing shows outside the clips inside the frame.
        if (inner_bounds_) area = intersect(area, pixels_around(*inner_bounds_, 1));
        if (area == PixelRect{}) return;
        for (const PixelRect& limit : limits_) {
            const PixelRect shown_part = intersect(limit, *frame_);
            if (shown_part != PixelRect{}) framed_limits.push_back(shown_part);
        }
    }
    const std::span<const PixelRect> shown = unframed ? std::span<const PixelRect>(framed_limits) : limits_;
    const bool inside = std::any_of(shown.begin(), shown.end(), [&](const PixelRect& limit) { return holds(limit, area); });
    std::optional<Pixmap> kept;
    if (!inside) {
        flush();
        kept = copy_area(target_, area);
    }
    cairo_t* cr = context_.get();
    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    cairo_clip(cr);
    clip_to_chain(cr, applied_clip_, keep_box(2), unframed ? frame_paths_ : 0);
    draw();
    cairo_restore(cr);
    cairo_new_path(cr);
    if (kept) {
        flush();
        put_back_uncovered(*kept, area, target_, shown);
        mark_dirty();
    }
}

// The operator applied over the shape's box on a copy of the target, then
// brought back through the shape's coverage: result = coverage × op(source,
// destination) + (1 − coverage) × destination, inside the clip.
void CanvasRaster::composite_outside_shape(cairo_operator_t op, const PathBounds& bounds,
                                           const std::function<void(cairo_t*)>& source,
                                           const std::function<void(cairo_t*, double)>& shape,
                                           double source_alpha) {
    const double left = std::max(std::floor(bounds.left) - 1, 0.0);
    const double top = std::max(std::floor(bounds.top) - 1, 0.0);
    const double right = std::min(std::ceil(bounds.right) + 1, static_cast<double>(target_.width));
    const double bottom = std::min(std::ceil(bounds.bottom) + 1, static_cast<double>(target_.height));
    if (!(left < right) || !(top < bottom)) return;
    const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
    const int w = static_cast<int>(right) - x0, h = static_cast<int>(bottom) - y0;

    flush();
    CairoSurface result(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    CairoSurface coverage(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    if (cairo_surface_status(result.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS) {
        return;
    }
    {
        uint8_t* rows = cairo_image_surface_get_data(result.get());
        const int stride = cairo_image_surface_get_stride(result.get());
        for (int y = 0; y < h; ++y) {
            std::memcpy(rows + static_cast<size_t>(y) * static_cast<size_t>(stride),
                        target_.pixels.data() + ((static_cast<size_t>(y0 + y) * target_.width) + static_cast<size_t>(x0)) * 4,
                        static_cast<size_t>(w) * 4);
        }
        cairo_surface_mark_dirty(result.get());
        CairoContext context = raster_context(result.get());
        cairo_translate(context.get(), -x0, -y0);
        cairo_set_operator(context.get(), op);
        source(context.get());
        cairo_paint_with_alpha(context.get(), source_alpha);
    }
    {
        CairoContext context = raster_context(coverage.get());
        cairo_translate(context.get(), -x0, -y0);
        cairo_set_source_rgba(context.get(), 0, 0, 0, 1);
        shape(context.get(), 1);
    }
    cairo_t* cr = context_.get();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, result.get(), x0, y0);
    cairo_mask_surface(cr, coverage.get(), x0, y0);
    cairo_restore(cr);
}

void CanvasRaster::recover() {
    if (cairo_status(context_.get()) == CAIRO_STATUS_SUCCESS) return;
    context_ = raster_context(surface_.get());
    clip_applied_ = false;
    applied_clip_.reset();
}

}  // namespace qz
