#include "canvas/dash_ends.h"

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

// How far an end is moved back before the dash that starts there: past
// cairo's 1/512 of a unit and the rounding of the end to its fixed point
// (1/256 of a pixel), `per_unit` device pixels to the unit.
double trim_length(double per_unit) { return 1.0 / 128 + 1.0 / 64 / per_unit; }

}  // namespace

DashEnd dash_end(const std::vector<double>& dash, double length) {
    double period = 0;
    for (double value : dash) period += value;
    const double end = length - length * 1e-9;
    // Whole periods short of the end are passed over at once.
    const double whole = std::floor(length / period) - 1;
    double at = whole > 0 ? whole * period : 0;
    DashEnd found;
    for (size_t i = 0;; i = (i + 1) % dash.size()) {
        if (i % 2 == 1) {
            at += dash[i];
            continue;
        }
        if (at >= end) {
            found.next_start = at;
            return found;
        }
        found.last_end = std::min(at + dash[i], length);
        at += dash[i];
    }
}

std::optional<DevicePath> trim_dash_ends(const DevicePath& path, const StrokeSettings& stroke,
                                         const AffineTransform& transform) {
    if (stroke.dash.empty() || stroke.cap == LineCap::butt) return std::nullopt;
    const double det = determinant(transform);
    if (!std::isfinite(det) || det == 0) return std::nullopt;
    std::optional<DevicePath> trimmed;
    // The subpath so far: its user length, whether it is open and straight,
    // and its last segment (the index of its end point's x, its device
    // vector and user length).
    double length = 0, last_length = 0, last_dx = 0, last_dy = 0;
    size_t last_point = 0;
    bool straight = false;
    const auto finish = [&] {
        if (!straight || !(length > 0) || !std::isfinite(length)) return;
        const DashEnd ends = dash_end(stroke.dash, length);
        const double trim = trim_length(std::hypot(last_dx, last_dy) / last_length);
        const double cut = length - (ends.next_start - trim);
        if (!(ends.next_start < length + trim) || !(ends.next_start - ends.last_end > trim) || !(cut < last_length)) {
            return;
        }
        if (!trimmed) trimmed = path;
        trimmed->coords[last_point] -= last_dx * cut / last_length;
        trimmed->coords[last_point + 1] -= last_dy * cut / last_length;
    };
    size_t at = 0;
    for (PathVerb verb : path.verbs) {
        switch (verb) {
            case PathVerb::move:
                finish();
                length = 0;
                straight = true;
                last_length = 0;
                at += 2;
                break;
            case PathVerb::line: {
                if (at < 2) {
                    straight = false;
                    at += 2;
                    break;
                }
                const double dx = path.coords[at] - path.coords[at - 2], dy = path.coords[at + 1] - path.coords[at - 1];
                const double segment = user_length(dx, dy, transform, det);
                if (segment > 0) {
                    length += segment;
                    last_length = segment;
                    last_dx = dx;
                    last_dy = dy;
                    last_point = at;
                }
                at += 2;
                break;
            }
            case PathVerb::quad:
                straight = false;
                at += 4;
                break;
            case PathVerb::cubic:
                straight = false;
                at += 6;
                break;
            case PathVerb::close: straight = false; break;
        }
    }
    finish();
    return trimmed;
}

}  // namespace qz
