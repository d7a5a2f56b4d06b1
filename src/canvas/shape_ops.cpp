#include "canvas/shape_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "canvas/canvas_paint.h"
#include "canvas/canvas_raster.h"
#include "canvas/dash_ends.h"
#include "canvas/dash_runs.h"
#include "canvas/square_dashes.h"

namespace qz {
namespace {

// Device line widths are kept below this, so that one stroke stays cheap
// and inside cairo's coordinate range.
constexpr double max_device_line_width = 1 << 20;
// Beyond this many dash segments a stroke is drawn solid.
constexpr double max_dash_segments = 1e6;
// Rounded rectangles of at least this many device pixels are drawn in
// parts: a smaller one costs less drawn whole, however a clip cuts it,
// than its five parts cost every time.
constexpr double min_parted_area = 128.0 * 128.0;

// Axis-aligned rectangles sampled at pixel centres, or lying on whole
// pixels, cover each pixel wherever a clip at whole pixels cuts them;
// anti-aliased ones off whole pixels do where one rectangle cuts them.
Cut boxes_cut(const DevicePath& path, bool antialias) {
    if (!axis_aligned(path)) return Cut::inexactly;
    return !antialias || on_whole_pixels(path) ? Cut::exactly : Cut::exactly_by_one_rectangle;
}

struct PathPoint2 {
    double x = 0, y = 0;
};

// A path of whole subpaths, its bounds worked out from its points.
DevicePath device_path_of(std::vector<PathVerb> verbs, std::vector<double> coords) {
    PathBounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i + 1 < coords.size(); i += 2) {
        b = {std::min(b.left, coords[i]), std::min(b.top, coords[i + 1]), std::max(b.right, coords[i]),
             std::max(b.bottom, coords[i + 1])};
    }
    return DevicePath{std::move(verbs), std::move(coords), b};
}

// A rounded rectangle as roundRect makes it, under a transform that keeps
// its sides upright, split where whole pixels meet into the parts a clip
// at whole pixels cuts alike: the cross between the corners (rectangles
// with their outer edges where the box has them) and the four corners,
// each the curve with the straight sides up to those whole pixels. Every
// pixel lies in one part, so that drawn one after the other in one colour
// they cover it as the box does. None for any other path, a small box, or
// corners that leave no whole pixel between them.
struct RoundedParts {
    DevicePath cross;
    std::array<DevicePath, 4> corners;
};

std::optional<RoundedParts> rounded_parts(const DevicePath& path) {
    using V = PathVerb;
    static const std::vector<PathVerb> shape{V::move, V::line, V::cubic, V::line, V::cubic,
                                             V::line, V::cubic, V::line, V::cubic, V::close};
    if (path.verbs != shape || path.coords.size() != 34) return std::nullopt;
    const std::vector<double>& c = path.coords;
    const PathBounds& box = path.bounds;
    if (!((box.right - box.left) * (box.bottom - box.top) >= min_parted_area)) return std::nullopt;
    const auto on_side = [&](double x, double y) { return (x == box.left || x == box.right) && y > box.top && y < box.bottom; };
    const auto on_top_or_bottom = [&](double x, double y) {
        return (y == box.top || y == box.bottom) && x > box.left && x < box.right;
    };
    // Each corner: its end on a vertical side, its end on a horizontal one,
    // and the control points from the first to the second; by where it is.
    struct Corner {
        PathPoint2 v, h, c1, c2;
    };
    std::array<std::optional<Corner>, 4> corners;  // top left, top right, bottom left, bottom right
    for (size_t i = 0; i < 4; ++i) {
        const size_t at = 2 + 8 * i;  // the line's end, then the cubic's three points
        const PathPoint2 from{c[at], c[at + 1]}, c1{c[at + 2], c[at + 3]}, c2{c[at + 4], c[at + 5]}, to{c[at + 6], c[at + 7]};
        const PathPoint2 line_from{c[at - 2], c[at - 1]};
        if (line_from.x != from.x && line_from.y != from.y) return std::nullopt;
        Corner corner;
        if (on_side(from.x, from.y) && on_top_or_bottom(to.x, to.y)) {
            corner = Corner{from, to, c1, c2};
        } else if (on_side(to.x, to.y) && on_top_or_bottom(from.x, from.y)) {
            corner = Corner{to, from, c2, c1};
        } else {
            return std::nullopt;
        }
        const size_t slot = (corner.h.y == box.top ? 0 : 2) + (corner.v.x == box.left ? 0 : 1);
        if (corners[slot]) return std::nullopt;
        corners[slot] = corner;
    }
    if (c[32] != c[0] || c[33] != c[1]) return std::nullopt;
    const Corner &tl = *corners[0], &tr = *corners[1], &bl = *corners[2], &br = *corners[3];
    const double left = std::max(std::ceil(tl.h.x), std::ceil(bl.h.x));
    const double right = std::min(std::floor(tr.h.x), std::floor(br.h.x));
    const double left_top = std::ceil(tl.v.y), left_bottom = std::floor(bl.v.y);
    const double right_top = std::ceil(tr.v.y), right_bottom = std::floor(br.v.y);
    if (!(left <= right && left_top <= left_bottom && right_top <= right_bottom)) return std::nullopt;

    RoundedParts parts;
    std::vector<PathVerb> verbs;
    std::vector<double> coords;
    const auto add_rect = [&](double x0, double y0, double x1, double y1) {
        if (!(x0 < x1 && y0 < y1)) return;
        verbs.insert(verbs.end(), {V::move, V::line, V::line, V::line, V::close});
        coords.insert(coords.end(), {x0, y0, x1, y0, x1, y1, x0, y1});
    };
    add_rect(left, box.top, right, box.bottom);
    add_rect(box.left, left_top, left, left_bottom);
    add_rect(right, right_top, box.right, right_bottom);
    parts.cross = device_path_of(std::move(verbs), std::move(coords));
    const std::array<PathPoint2, 4> inner{PathPoint2{left, left_top}, {right, right_top}, {left, left_bottom}, {right, right_bottom}};
    for (size_t i = 0; i < 4; ++i) {
        const Corner& k = *corners[i];
        const PathPoint2& in = inner[i];
        parts.corners[i] = device_path_of({V::move, V::line, V::line, V::line, V::line, V::cubic, V::close},
                                          {k.h.x, k.h.y, in.x, k.h.y, in.x, in.y, k.v.x, in.y, k.v.x, k.v.y, k.c1.x,
                                           k.c1.y, k.c2.x, k.c2.y, k.h.x, k.h.y});
    }
    return parts;
}

void fill_one_path(DrawContext& context, const DevicePath& path, FillRule rule, cairo_pattern_t* pattern,
                   bool antialias) {
    CanvasRaster& raster = context.raster;
    const bool solid = cairo_pattern_get_type(pattern) == CAIRO_PATTERN_TYPE_SOLID;
    raster.composite(
        context.state.composite_operation, path.bounds, [&](cairo_t* cr) { cairo_set_source(cr, pattern); },
        [&](cairo_t* cr, double) { raster.fill_shape(cr, path, rule, antialias); }, 1,
        solid ? boxes_cut(path, antialias) : Cut::inexactly);
}

// A rounded rectangle in one colour is filled in its parts, so that a clip
// at whole pixels that cuts its sides cuts it exactly and only a corner
// that a clip cuts is drawn whole.
void fill_path_with(DrawContext& context, const DevicePath& path, FillRule rule, cairo_pattern_t* pattern,
                    bool antialias) {
    if (antialias && cairo_pattern_get_type(pattern) == CAIRO_PATTERN_TYPE_SOLID &&
        context.state.composite_operation == CompositeOperation::source_over) {
        if (const std::optional<RoundedParts> parts = rounded_parts(path)) {
            fill_one_path(context, parts->cross, FillRule::nonzero, pattern, true);
            for (const DevicePath& corner : parts->corners) fill_one_path(context, corner, FillRule::nonzero, pattern, true);
            return;
        }
    }
    fill_one_path(context, path, rule, pattern, antialias);
}

std::optional<DevicePath> rect_path(const AffineTransform& transform, float x, float y, float w, float h) {
    PathBuilder builder;
    append_rect(builder, x, y, w, h);
    return map_path(builder, transform);
}

bool rect_accepted(float x, float y, float w, float h) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h) && w >= 0 && h >= 0;
}

// A rectangle in device space under an unskewed transform, its edges
// ordered, not rounded.
struct DeviceBox {
    double x0, y0, x1, y1;
};

DeviceBox device_box(const AffineTransform& t, float x, float y, float w, float h) {
    const double ax = double{t.tx} + double{t.sx} * x, bx = double{t.tx} + double{t.sx} * (double{x} + w);
    const double ay = double{t.ty} + double{t.sy} * y, by = double{t.ty} + double{t.sy} * (double{y} + h);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// The dash list a stroke uses: an odd count doubled; empty (solid) when
// there are fewer than two values, a value is negative or not finite, they
// sum to 0, or the path would need too many segments.
std::vector<double> stroke_dash(const std::vector<float>& dash, double path_length) {
    if (dash.size() < 2) return {};
    std::vector<double> list(dash.begin(), dash.end());
    if (list.size() % 2 == 1) list.insert(list.end(), dash.begin(), dash.end());
    double sum = 0;
    for (double value : list) {
        if (!std::isfinite(value) || value < 0) return {};
        sum += value;
    }
    if (!(sum > 0) || !std::isfinite(sum)) return {};
    if (path_length / sum * static_cast<double>(list.size()) > max_dash_segments) return {};
    return list;
}

}  // namespace

void fill_with_shadow(DrawContext& context, const DevicePath& path, FillRule rule) {
    const DrawState& state = context.state;
    if (shadow_due(state)) {
        const float alpha = state.shadow_blur > 0 ? state.global_alpha / 2 : state.global_alpha;
        CairoPattern shadow = solid_pattern(state.shadow_color, alpha);
        const DevicePath moved = offset_path(path, state.shadow_offset_x, state.shadow_offset_y);
        fill_path_with(context, moved, rule, shadow.get(), true);
    }
    const CairoPattern paint = make_paint(state.fill_style, state.global_alpha, state.transform);
    fill_path_with(context, path, rule, paint.get(), true);
}

void stroke_with_style(DrawContext& context, const PathBuilder& user_path, const DevicePath& dashed) {
    const DrawState& state = context.state;
    if (!std::isfinite(state.line_width) || !(state.line_width > 0) || !invertible(state.transform)) return;
    const CairoPattern paint = make_paint(state.stroke_style, state.global_alpha, state.transform);
    StrokeSettings stroke;
    const double stretch = max_stretch(state.transform);
    stroke.width = std::min<double>(state.line_width, max_device_line_width / std::max(stretch, 1e-30));
    stroke.cap = state.line_cap;
    stroke.join = state.line_join;
    stroke.dash = stroke_dash(state.line_dash, control_polygon_length(user_path));
    std::optional<DevicePath> solid = solid_square_dashes(dashed, stroke, state.transform);
    if (!solid) solid = dash_runs(dashed, stroke, state.transform);
    if (solid) stroke.dash.clear();
    const std::optional<DevicePath> trimmed = solid ? std::nullopt : trim_dash_ends(dashed, stroke, state.transform);
    const DevicePath& path = solid ? *solid : trimmed ? *trimmed : dashed;
    PathBounds bounds = path.bounds;
    const double reach = stroke.width * stretch * 2 + 2;  // half the width times the miter limit
    bounds = {bounds.left - reach, bounds.top - reach, bounds.right + reach, bounds.bottom + reach};
    CanvasRaster& raster = context.raster;
    cairo_pattern_t* pattern = paint.get();
    // A stroke that cairo makes of rectangles (never with a marker) in one
    // colour is cut as they are.
    const StrokeRaster plan = raster.stroke_raster(path, stroke, state.transform);
    const bool boxes = cairo_pattern_get_type(pattern) == CAIRO_PATTERN_TYPE_SOLID &&
                       strokes_as_boxes(path, stroke, state.transform);
    if (plan.within) {
        const PixelRect& w = *plan.within;
        bounds = {std::max<double>(bounds.left, w.x0), std::max<double>(bounds.top, w.y0),
                  std::min<double>(bounds.right, w.x1), std::min<double>(bounds.bottom, w.y1)};
        if (!(bounds.left < bounds.right && bounds.top < bounds.bottom)) return;
    } else if (plan.marker) {
        const PixelRect& m = plan.marker->box;
        bounds = {std::min<double>(bounds.left, m.x0), std::min<double>(bounds.top, m.y0),
                  std::max<double>(bounds.right, m.x1), std::max<double>(bounds.bottom, m.y1)};
    }
    raster.composite(
        state.composite_operation, bounds, [&](cairo_t* cr) { cairo_set_source(cr, pattern); },
        [&](cairo_t* cr, double) { raster.stroke_shape(cr, path, stroke, state.transform, plan); }, 1,
        boxes ? Cut::exactly_by_one_rectangle : Cut::inexactly, true);
}

void fill_rect(DrawContext& context, float x, float y, float w, float h) {
    if (!rect_accepted(x, y, w, h)) return;
    const DrawState& state = context.state;
    std::optional<DevicePath> path = rect_path(state.transform, x, y, w, h);
    if (!path) return;
    if (state.shadow_color.a > 0) {
        fill_with_shadow(context, *path, FillRule::nonzero);
        return;
    }
    const CairoPattern paint = make_paint(state.fill_style, state.global_alpha, state.transform);
    fill_path_with(context, *path, FillRule::nonzero, paint.get(), false);
}

void stroke_rect(DrawContext& context, float x, float y, float w, float h) {
    if (!rect_accepted(x, y, w, h)) return;
    PathBuilder builder;
    append_rect(builder, x, y, w, h);
    std::optional<DevicePath> path = map_path(builder, context.state.transform);
    if (path) stroke_with_style(context, builder, *path);
}

std::optional<ClearedArea> cleared_area(const DrawState& state, float x, float y, float w, float h) {
    if (!rect_accepted(x, y, w, h)) return std::nullopt;
    const AffineTransform& t = state.transform;
    if (!(std::fabs(t.kx) < 1e-6f && std::fabs(t.ky) < 1e-6f) || state.clip_paths) return std::nullopt;
    const DeviceBox box = device_box(t, x, y, w, h);
    // Halves round up, the same on either side of 0, so that a tile
    // offset by whole pixels clears the same pixels.
    const auto nearest = [](double value) { return std::floor(value + 0.5); };
    return ClearedArea{nearest(box.x0), nearest(box.y0), nearest(box.x1), nearest(box.y1)};
}

bool fill_sets_every_pixel(const DrawState& state, float x, float y, float w, float h, uint32_t width,
                           uint32_t height) {
    if (!rect_accepted(x, y, w, h)) return false;
    const Color* color = std::get_if<Color>(&state.fill_style);
    const bool opaque = color != nullptr && color->a >= 1 && state.global_alpha >= 1;
    const bool replaces = state.composite_operation == CompositeOperation::source_over ||
                          state.composite_operation == CompositeOperation::source;
    if (!opaque || !replaces || shadow_due(state) || state.clip_paths || state.clip_bounds) return false;
    const AffineTransform& t = state.transform;
    if (t.kx != 0 || t.ky != 0 || !invertible(t)) return false;
    const DeviceBox box = device_box(t, x, y, w, h);
    // Every pixel lies wholly inside: no edge is anti-aliased or left out.
    return box.x0 <= 0 && box.y0 <= 0 && box.x1 >= width && box.y1 >= height;
}

void clear_rect(DrawContext& context, float x, float y, float w, float h) {
    if (!rect_accepted(x, y, w, h)) return;
    const DrawState& state = context.state;
    const AffineTransform& t = state.transform;
    Pixmap& target = context.raster.pixmap();
    if (const std::optional<ClearedArea> area = cleared_area(state, x, y, w, h)) {
        // Unskewed and unclipped: whole pixels become transparent black.
        context.raster.flush();
        uint8_t* pixels = target.pixels.data();
        const size_t row_bytes = size_t{target.width} * 4;
        for (const PixelRect& limit : context.raster.limits()) {
            const double x0 = std::max(area->x0, static_cast<double>(limit.x0));
            const double x1 = std::min(area->x1, static_cast<double>(limit.x1));
            const double y0 = std::max(area->y0, static_cast<double>(limit.y0));
            const double y1 = std::min(area->y1, static_cast<double>(limit.y1));
            if (!(x0 < x1) || !(y0 < y1)) continue;
            const auto left = static_cast<size_t>(x0), right = static_cast<size_t>(x1);
            const auto top = static_cast<size_t>(y0), bottom = static_cast<size_t>(y1);
            if (left == 0 && right == target.width) {
                std::memset(pixels + top * row_bytes, 0, (bottom - top) * row_bytes);
            } else {
                for (size_t row = top; row < bottom; ++row) {
                    std::memset(pixels + row * row_bytes + left * 4, 0, (right - left) * 4);
                }
            }
        }
        context.raster.mark_dirty();
        return;
    }
    std::optional<DevicePath> path = rect_path(t, x, y, w, h);
    if (!path) return;
    CanvasRaster& raster = context.raster;
    raster.draw_in(path->bounds, boxes_cut(*path, true), [&] {
        cairo_t* cr = raster.context();
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        raster.fill_shape(cr, *path, FillRule::nonzero, true);
        cairo_restore(cr);
        cairo_new_path(cr);
    });
}

}  // namespace qz
