#pragma once
// Where the dashes of an open subpath end.
//
// Dashes start afresh at each subpath. A browser draws the dashes that
// start before the subpath's end; cairo also caps a dash that starts right
// at the end (or within its 1/512 of a unit past it), a lone square or dot
// there. Such ends are moved back a little into the gap before that dash,
// which no pixel shows.

#include <optional>
#include <vector>

#include "canvas/affine_transform.h"
#include "canvas/canvas_path.h"
#include "canvas/stroke_outline.h"

namespace qz {

// Along a straight run of user length `length` (above 0) from a subpath's
// start: where the last dash that starts before the end ends, cut to the
// end, and where the next one starts, at the end or past it. A dash that
// starts at the end to a billionth of its length counts as the next.
struct DashEnd {
    double last_end = 0;
    double next_start = 0;
};
DashEnd dash_end(const std::vector<double>& dash, double length);

// `path` (a device path) with every open subpath of straight segments
// whose next dash would start at its end shortened before that dash;
// none when no subpath changes (butt caps draw nothing there).
std::optional<DevicePath> trim_dash_ends(const DevicePath& path, const StrokeSettings& stroke,
                                         const AffineTransform& transform);

}  // namespace qz
