#pragma once
// Round-capped dashes whose caps close their gaps, merged into runs.
//
// A round cap puts a disc of half the line's width on each end of a dash,
// so a gap of length g between two dashes on a straight piece of a line of
// half width r is covered but for a notch r - sqrt(r² - g²/4) deep at
// either side, and a gap round a corner or on a curve but for g times the
// sine of half its turn at most. Wide lines of fine dashes (thousands of
// overlapping discs) are stroked as the runs of dashes whose gaps close to
// within a 32nd of a pixel, each run one solid subpath with round joins,
// in the time of a few dashes: the shape of a round-capped, round-joined
// stroke is its path widened by a disc, whichever way cairo rounds its
// points. A stroke whose corners' joins lie farther than that from round
// ones keeps its dashes (the caps beside a corner round it off, the runs'
// joins would not), and so do outlines that cannot be 64 pixels wide:
// cairo rasterizes them coarsely as they are.

#include <optional>

#include "canvas/affine_transform.h"
#include "canvas/canvas_path.h"
#include "canvas/stroke_outline.h"

namespace qz {

// The solid subpaths (a device path, curves flattened as cairo flattens
// them before it dashes them) that, stroked with round caps and round
// joins, cover what the dashed stroke of `path` under `transform` covers
// to within a 32nd of a pixel, but for cairo's own rounding of the dashes'
// caps; none unless the stroke has round caps, its outline can be 64
// pixels wide, and its dashes make runs at most half as many as they are.
std::optional<DevicePath> dash_runs(const DevicePath& path, const StrokeSettings& stroke,
                                    const AffineTransform& transform);

}  // namespace qz
