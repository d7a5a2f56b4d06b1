#pragma once
// A stroke's settings and how far the outline cairo builds for it can lie
// from the points of its path.

#include <vector>

#include "canvas/affine_transform.h"
#include "canvas/canvas_path.h"
#include "canvas/draw_state.h"

namespace qz {

// The miter limit of every stroke (miterLimit is not sent).
inline constexpr double stroke_miter_limit = 4;

// Stroke settings in user space, as the drawing state gives them.
struct StrokeSettings {
    double width = 1;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    std::vector<double> dash;  // empty: solid
};

// An upper bound, in device pixels, of the distance between any point of
// the polygon cairo 1.16 strokes `path` with (a device path, stroked under
// `transform`) and the box of the path's points: half the width stretched
// by the transform, times what caps and joins add (a square cap's corner,
// a miter's tip), plus cairo's fixed-point rounding.
double stroke_outline_reach(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform);

// The least and the most that `stroke_outline_reach` answers for any path
// stroked so: its joins decide where in between.
struct ReachRange {
    double least = 0, most = 0;
};
ReachRange stroke_outline_reach_range(const StrokeSettings& stroke, const AffineTransform& transform);

// Whether cairo strokes the path as rectangles, neither anti-aliasing an
// outline nor scanning one: every segment horizontal or vertical, mitred
// joins, flat or square caps, and a transform that only scales, so that
// each segment's outline is an upright rectangle.
bool strokes_as_boxes(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform);

// Whether the stroke is a solid ring around one convex loop: a single
// subpath that closes (or ends where it began, without square caps) and
// turns one way through one whole turn, stroked no wider than half its
// smaller side. Every line across such a ring crosses it at most twice,
// three times where its ends meet.
bool strokes_one_convex_ring(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform);

}  // namespace qz
