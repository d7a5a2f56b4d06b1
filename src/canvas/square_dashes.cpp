#include "canvas/square_dashes.h"

#include <cmath>

#include "canvas/dash_ends.h"
#include "canvas/stroke_raster.h"

namespace qz {

std::optional<DevicePath> solid_square_dashes(const DevicePath& path, const StrokeSettings& stroke,
                                              const AffineTransform& transform) {
    if (stroke.cap != LineCap::square || stroke.dash.empty() || !(stroke.width > 0)) return std::nullopt;
    for (size_t i = 1; i < stroke.dash.size(); i += 2) {
        if (!(stroke.dash[i] < stroke.width)) return std::nullopt;
    }
    // An outline narrower than 64 pixels is rasterized coarsely as it is,
    // with its dashes (a dashed stroke is never a convex ring, so no clip
    // decides that).
    if (stroke_antialias(path, stroke, transform, false) == CAIRO_ANTIALIAS_FAST) return std::nullopt;
    const double det = determinant(transform);
    if (!std::isfinite(det) || det == 0) return std::nullopt;
    DevicePath solid{{}, {}, path.bounds};
    size_t at = 0;
    for (size_t v = 0; v < path.verbs.size(); v += 2) {
        if (path.verbs[v] != PathVerb::move || v + 1 >= path.verbs.size() || path.verbs[v + 1] != PathVerb::line ||
            (v + 2 < path.verbs.size() && path.verbs[v + 2] != PathVerb::move)) {
            return std::nullopt;
        }
        const double x0 = path.coords[at], y0 = path.coords[at + 1], x1 = path.coords[at + 2], y1 = path.coords[at + 3];
        at += 4;
        const double dx = x1 - x0, dy = y1 - y0;
        const double length = user_length(dx, dy, transform, det);
        if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
        const double t = dash_end(stroke.dash, length).last_end / length;
        // cairo gives a segment that its fixed point (1/256 of a pixel)
        // makes a point no square caps: such a dash is left to its dashes.
        if (std::hypot(dx, dy) * t < 1.0 / 64) return std::nullopt;
        solid.verbs.insert(solid.verbs.end(), {PathVerb::move, PathVerb::line});
        solid.coords.insert(solid.coords.end(), {x0, y0, x0 + dx * t, y0 + dy * t});
    }
    if (solid.verbs.empty()) return std::nullopt;
    return solid;
}

}  // namespace qz
