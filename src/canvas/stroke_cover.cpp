#include "canvas/stroke_cover.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qz {
namespace {

// How far inside a piece every corner of the box lies (device pixels).
constexpr double spare = 1.0 / 64;

// cairo turns a segment by up to its fixed points' rounding (a 256th of a
// pixel) over its length; twice that is allowed for.
constexpr double turn_per_length = 1.0 / 128;

// Paths reaching further are cut to the target before they are stroked.
constexpr double reach = 1e6;

struct Point {
    double x, y;
};

// A subpath: its points, whether a curve leads to each, and whether it is
// closed.
struct Subpath {
    std::vector<Point> points;
    std::vector<bool> curve_to;
    bool closed = false;
};

std::vector<Subpath> subpaths(const DevicePath& path) {
    std::vector<Subpath> out;
    size_t at = 0;
    const auto point = [&](size_t i) { return Point{path.coords[i], path.coords[i + 1]}; };
    for (PathVerb verb : path.verbs) {
        switch (verb) {
            case PathVerb::move:
                out.push_back(Subpath{{point(at)}, {false}, false});
                at += 2;
                break;
            case PathVerb::line:
            case PathVerb::quad:
            case PathVerb::cubic: {
                const size_t coords = verb == PathVerb::line ? 2 : verb == PathVerb::quad ? 4 : 6;
                if (out.empty() || out.back().closed) {
                    const Point start = out.empty() ? Point{0, 0} : out.back().points.front();
                    out.push_back(Subpath{{start}, {false}, false});
                }
                out.back().points.push_back(point(at + coords - 2));
                out.back().curve_to.push_back(verb != PathVerb::line);
                at += coords;
                break;
            }
            case PathVerb::close:
                if (!out.empty()) out.back().closed = true;
                break;
        }
    }
    return out;
}

}  // namespace

bool stroke_covers(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform,
                   const PixelRect& box) {
    if (!(stroke.width > 0) || box.x0 >= box.x1 || box.y0 >= box.y1) return false;
    const PathBounds& bounds = path.bounds;
    if (!(bounds.left > -reach && bounds.top > -reach && bounds.right < reach && bounds.bottom < reach)) return false;
    const AffineTransform& t = transform;
    const double det = determinant(t);
    const double stretch = max_stretch(t);
    if (!std::isfinite(det) || det == 0 || !std::isfinite(stretch)) return false;
    // A device length d is at most d times this in user space.
    const double user_per_device = stretch / std::fabs(det);
    const double half = stroke.width / 2, cap = stroke.cap == LineCap::square ? half : 0;
    double period = 0;
    for (double value : stroke.dash) period += value;
    const bool dashed = !stroke.dash.empty();
    if (dashed && !(period > 0)) return false;
    const std::array<Point, 4> corners{Point{double(box.x0), double(box.y0)}, Point{double(box.x1), double(box.y0)},
                                       Point{double(box.x0), double(box.y1)}, Point{double(box.x1), double(box.y1)}};
    // The segment from a to b, `from` along its subpath (user length), and
    // `length` long; whether it starts and ends an open subpath.
    const auto covers = [&](Point a, Point b, double from, double length, bool open_start, bool open_end) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const UserVector direction = user_vector(dx, dy, t, det);
        const double ux = direction.x / length, uy = direction.y / length;
        double lo = INFINITY, hi = -INFINITY, farthest = 0;
        for (const Point& c : corners) farthest = std::max(farthest, std::hypot(c.x - a.x, c.y - a.y));
        const double margin = (spare + farthest * turn_per_length / std::hypot(dx, dy)) * user_per_device;
        for (const Point& c : corners) {
            const double cx = c.x - a.x, cy = c.y - a.y;
            const auto [px, py] = user_vector(cx, cy, t, det);
            if (std::fabs(px * uy - py * ux) > half - margin) return false;
            const double along = px * ux + py * uy;
            lo = std::min(lo, along - margin);
            hi = std::max(hi, along + margin);
        }
        if (!dashed) return lo >= (open_start ? -cap : 0) && hi <= length + (open_end ? cap : 0);
        // Of the dashes on the segment whose start (cap included) lies
        // before the box, the last to start reaches furthest past it.
        const double probe = from + std::min(lo + cap, length * (1 - 1e-12));
        if (probe < 0) return false;
        const double periods = std::floor(probe / period);
        const double offset = probe - periods * period;
        double position = 0, dash_start = 0, dash_length = 0;
        for (size_t i = 0; i < stroke.dash.size(); ++i) {
            if (i % 2 == 0 && position <= offset) {
                dash_start = position;
                dash_length = stroke.dash[i];
            }
            position += stroke.dash[i];
        }
        const double s = periods * period + dash_start - from, e = s + dash_length;
        // A dash running on from the segment before, or past the end into
        // the next one, is joined there, not capped.
        const double start = s > 0 || (s == 0 && open_start) ? s - cap : 0;
        const double end = e < length ? e + cap : length + (open_end ? cap : 0);
        return lo >= start && hi <= end && s < length;
    };
    for (const Subpath& sub : subpaths(path)) {
        const size_t n = sub.points.size();
        double from = 0;
        bool measured = true;
        for (size_t i = 0; i + 1 < n && measured; ++i) {
            // The dashes after a curve lie where cairo's flattening puts them.
            if (sub.curve_to[i + 1]) {
                measured = !dashed;
                continue;
            }
            const Point a = sub.points[i], b = sub.points[i + 1];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double length = user_length(dx, dy, t, det);
            if (!(length > 0) || !std::isfinite(length)) continue;
            if (covers(a, b, from, length, i == 0 && !sub.closed, i + 2 == n && !sub.closed)) return true;
            from += length;
        }
        if (measured && sub.closed && n > 1) {
            const Point a = sub.points[n - 1], b = sub.points[0];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double length = user_length(dx, dy, t, det);
            if (length > 0 && std::isfinite(length) && covers(a, b, from, length, false, false)) return true;
        }
    }
    return false;
}

}  // namespace qz
