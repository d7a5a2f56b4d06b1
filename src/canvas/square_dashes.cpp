#include "canvas/square_dashes.h"

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

// Where along a subpath of user length `length` the last dash ends; none
// when a dash starts right at its end (a lone cap there is left to cairo).
std::optional<double> last_dash_end(const std::vector<double>& dash, double length) {
    double at = 0, end = 0;
    for (size_t i = 0;; i = (i + 1) % dash.size()) {
        if (i % 2 == 1) {
            at += dash[i];
            continue;
        }
        if (at > length) return end;
        if (at == length) return std::nullopt;
        end = std::min(at + dash[i], length);
        at += dash[i];
        if (at >= length) return end;
    }
}

}  // namespace

std::optional<DevicePath> solid_square_dashes(const DevicePath& path, const StrokeSettings& stroke,
                                              const AffineTransform& transform) {
    if (stroke.cap != LineCap::square || stroke.dash.empty() || !(stroke.width > 0)) return std::nullopt;
    for (size_t i = 1; i < stroke.dash.size(); i += 2) {
        if (!(stroke.dash[i] < stroke.width)) return std::nullopt;
    }
    const double det = double{transform.sx} * transform.sy - double{transform.kx} * transform.ky;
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
        const double ux = (transform.sy * dx - transform.kx * dy) / det, uy = (transform.sx * dy - transform.ky * dx) / det;
        const double length = std::hypot(ux, uy);
        if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
        const std::optional<double> end = last_dash_end(stroke.dash, length);
        if (!end) return std::nullopt;
        const double t = *end / length;
        solid.verbs.insert(solid.verbs.end(), {PathVerb::move, PathVerb::line});
        solid.coords.insert(solid.coords.end(), {x0, y0, x0 + dx * t, y0 + dy * t});
    }
    if (solid.verbs.empty()) return std::nullopt;
    return solid;
}

}  // namespace qz
