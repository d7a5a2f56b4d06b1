#pragma once
// Dashes whose square caps close every gap.
//
// A square cap stretches a dash by half the line's width at each end, so
// along a straight subpath dashes whose gaps are all narrower than the
// line cover just the ground one solid line covers, from the first dash's
// start to the last drawn one's end. Wide lines of fine dashes (thousands
// of overlapping squares) are stroked as that line, in the time of one
// dash. Only outlines that can be 64 pixels wide are: cairo rasterizes
// narrower ones coarsely as they are, and its dashes are kept there.

#include <optional>

#include "canvas/affine_transform.h"
#include "canvas/canvas_path.h"
#include "canvas/stroke_outline.h"

namespace qz {

// The solid subpaths (a device path) that the dashed stroke of `path`
// under `transform` covers the ground of; none unless the stroke has
// square caps and dashes whose gaps are all narrower than its width, its
// outline can be 64 pixels wide, and every subpath of `path` is one
// straight segment whose drawn dashes reach a 64th of a pixel from its
// start.
std::optional<DevicePath> solid_square_dashes(const DevicePath& path, const StrokeSettings& stroke,
                                              const AffineTransform& transform);

}  // namespace qz
