#include "canvas/dash_runs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "canvas/cairo_handles.h"
#include "canvas/canvas_raster.h"
#include "canvas/dash_ends.h"
#include "canvas/stroke_raster.h"

namespace qz {
namespace {

// How far the runs may fall short of the dashes, or reach past them.
constexpr double most_notch = 1.0 / 32;  // device pixels

struct Point {
    double x, y;
    bool operator==(const Point&) const = default;
};

// A subpath as a polyline; `corner[i]` tells whether point i is a corner
// of the path rather than a point cairo put on a curve.
struct Polyline {
    std::vector<Point> points;
    std::vector<bool> corner;
    bool closed = false;
};

struct CairoPathRelease {
    void operator()(cairo_path_t* path) const { cairo_path_destroy(path); }
};

// The subpaths as polylines, each curve flattened by cairo as it flattens
// it before it dashes it. None when a curve lies too far out, or for a
// quadratic (a device path holds cubics).
std::optional<std::vector<Polyline>> polylines(const DevicePath& path) {
    std::vector<Polyline> lines;
    CairoSurface surface;
    CairoContext context;
    const PathBounds& b = path.bounds;
    constexpr double reach = 1e6;
    const bool near = b.left > -reach && b.top > -reach && b.right < reach && b.bottom < reach;
    size_t at = 0;
    Point start{0, 0};
    bool open = false;
    const auto add = [&](Point p, bool corner) {
        if (!open) {
            lines.push_back(Polyline{{start}, {true}, false});
            open = true;
        }
        lines.back().points.push_back(p);
        lines.back().corner.push_back(corner);
    };
    for (PathVerb verb : path.verbs) {
        switch (verb) {
            case PathVerb::move:
                start = {path.coords[at], path.coords[at + 1]};
                at += 2;
                open = false;
                lines.push_back(Polyline{{start}, {true}, false});
                open = true;
                break;
            case PathVerb::line:
                add({path.coords[at], path.coords[at + 1]}, true);
                at += 2;
                break;
            case PathVerb::cubic: {
                if (!near) return std::nullopt;
                if (!context) {
                    surface.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
                    context = raster_context(surface.get());
                }
                cairo_t* cr = context.get();
                const Point from = open ? lines.back().points.back() : start;
                cairo_new_path(cr);
                cairo_move_to(cr, from.x, from.y);
                cairo_curve_to(cr, path.coords[at], path.coords[at + 1], path.coords[at + 2], path.coords[at + 3],
                               path.coords[at + 4], path.coords[at + 5]);
                const std::unique_ptr<cairo_path_t, CairoPathRelease> flat(cairo_copy_path_flat(cr));
                if (flat->status != CAIRO_STATUS_SUCCESS) return std::nullopt;
                std::vector<Point> points;
                for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
                    if (flat->data[i].header.type == CAIRO_PATH_LINE_TO) {
                        points.push_back({flat->data[i + 1].point.x, flat->data[i + 1].point.y});
                    }
                }
                // The curve's end is the path's own point.
                if (!points.empty()) points.pop_back();
                for (const Point& p : points) add(p, false);
                add({path.coords[at + 4], path.coords[at + 5]}, true);
                at += 6;
                break;
            }
            case PathVerb::quad: return std::nullopt;
            case PathVerb::close:
                if (open) lines.back().closed = true;
                open = false;
                break;
        }
    }
    return lines;
}

// A subpath measured as cairo dashes it: its points without repeats, the
// user length up to each (one more for a closed subpath's end), and the
// turn at each in user space (0 at the ends of an open one).
struct Measured {
    std::vector<Point> points;
    std::vector<bool> corner;
    std::vector<double> at;
    std::vector<double> turn;
    bool closed = false;
    double length() const { return at.back(); }
};

std::optional<Measured> measure(const Polyline& line, const AffineTransform& t, double det) {
    Measured m;
    m.closed = line.closed;
    for (size_t i = 0; i < line.points.size(); ++i) {
        if (!m.points.empty() && line.points[i] == m.points.back()) {
            if (line.corner[i]) m.corner.back() = true;
            continue;
        }
        m.points.push_back(line.points[i]);
        m.corner.push_back(line.corner[i]);
    }
    if (m.closed && m.points.size() > 1 && m.points.back() == m.points.front()) {
        m.points.pop_back();
        m.corner.pop_back();
    }
    if (m.points.size() < 2) return std::nullopt;
    const size_t n = m.points.size(), segments = m.closed ? n : n - 1;
    std::vector<Point> directions;
    m.at.push_back(0);
    for (size_t i = 0; i < segments; ++i) {
        const Point& a = m.points[i];
        const Point& b = m.points[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = user_length(dx, dy, t, det);
        if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
        m.at.push_back(m.at.back() + length);
        const UserVector u = user_vector(dx, dy, t, det);
        directions.push_back({u.x / length, u.y / length});
    }
    m.turn.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!m.closed && (i == 0 || i == n - 1)) continue;
        const Point& in = directions[(i + segments - 1) % segments];
        const Point& out = directions[i % segments];
        m.turn[i] = std::atan2(std::fabs(in.x * out.y - in.y * out.x), in.x * out.x + in.y * out.y);
    }
    return m;
}

// The device point at user length `s` along the subpath, on segment `i`.
Point point_at(const Measured& m, size_t i, double s) {
    const Point& a = m.points[i];
    const Point& b = m.points[(i + 1) % m.points.size()];
    const double t = std::clamp((s - m.at[i]) / (m.at[i + 1] - m.at[i]), 0.0, 1.0);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

struct Interval {
    double start, end;
};

// The polyline from user length `from` to `to` along the subpath, the
// points between included.
void append_run(const Measured& m, double from, double to, std::vector<Point>& out) {
    size_t i = 0;
    while (i + 2 < m.at.size() && m.at[i + 1] <= from) ++i;
    out.push_back(point_at(m, i, from));
    while (i + 1 < m.at.size() - 1 && m.at[i + 1] < to) {
        ++i;
        out.push_back(m.points[i % m.points.size()]);
    }
    out.push_back(point_at(m, i, to));
}

}  // namespace

std::optional<DevicePath> dash_runs(const DevicePath& path, const StrokeSettings& stroke,
                                    const AffineTransform& transform) {
    if (stroke.dash.empty() || stroke.cap != LineCap::round || !(stroke.width > 0)) return std::nullopt;
    if (stroke_antialias(path, stroke, transform, false) == CAIRO_ANTIALIAS_FAST) return std::nullopt;
    const double det = determinant(transform);
    const double stretch = max_stretch(transform);
    if (!std::isfinite(det) || det == 0 || !std::isfinite(stretch)) return std::nullopt;
    const double r = stroke.width / 2, notch = most_notch / stretch;
    const bool round_join = stroke.join == LineJoin::round;
    // A join other than round, at a corner of the given turn: whether it
    // is a miter (which holds the round join, and the caps beside the
    // corner), and how far it reaches past a round one or falls short of
    // it (a bevel, or a miter cut to one).
    const auto mitred = [&](double turn) {
        return (stroke.join == LineJoin::miter || stroke.join == LineJoin::miter_clip) &&
               std::cos(turn / 2) * stroke_miter_limit > 1 + 1e-9;
    };
    const auto off_round = [&](double turn) {
        if (round_join) return 0.0;
        return mitred(turn) ? r * (1 / std::cos(turn / 2) - 1) : r * (1 - std::cos(turn / 2));
    };
    // cairo turns a segment by its fixed point's rounding over its length,
    // and a miter's tip by up to eight half widths times that: a run keeps
    // its pieces beside such a corner at least this long (user length).
    const double shortest_beside_corner = 8 * r * stretch * stretch / (362 * most_notch * std::fabs(det));
    const std::optional<std::vector<Polyline>> lines = polylines(path);
    if (!lines) return std::nullopt;
    DevicePath runs;
    size_t dashes = 0, pieces = 0;
    const auto emit = [&](const std::vector<Point>& points, bool closed) {
        for (size_t i = 0; i < points.size(); ++i) {
            runs.verbs.push_back(i == 0 ? PathVerb::move : PathVerb::line);
            runs.coords.insert(runs.coords.end(), {points[i].x, points[i].y});
        }
        if (closed) runs.verbs.push_back(PathVerb::close);
        ++pieces;
    };
    for (const Polyline& line : *lines) {
        if (line.points.size() < 2) continue;
        const std::optional<Measured> measured = measure(line, transform, det);
        if (!measured) return std::nullopt;
        const Measured& m = *measured;
        const size_t points = m.points.size();
        for (size_t c = 0; c < points; ++c) {
            // cairo joins the pieces of a curve round, the runs' pieces
            // with the stroke's join.
            if (!m.corner[c] && !round_join) return std::nullopt;
            // A bevel leaves the caps beside it sticking out.
            if (m.corner[c] && !round_join && !mitred(m.turn[c]) && off_round(m.turn[c]) > notch) return std::nullopt;
        }
        const double length = m.length();
        // The dashes along it; an open subpath's dash that starts at its
        // end is not drawn.
        std::vector<Interval> on;
        const double end = m.closed ? length : length - length * 1e-9;
        double at = 0;
        for (size_t i = 0; at < end; i = (i + 1) % stroke.dash.size()) {
            if (i % 2 == 0) on.push_back({at, std::min(at + stroke.dash[i], length)});
            at += stroke.dash[i];
        }
        dashes += on.size();
        // The points in an interval (a closed subpath's start at its end
        // too).
        const auto holds = [&](size_t c, const Interval& span) {
            const double s = m.at[c];
            return (s >= span.start && s <= span.end) || (c == 0 && m.closed && span.end >= length);
        };
        // A gap closes to a notch at either side where straight; about its
        // points, the discs at its ends fall short of a round join by its
        // length times the sine of half their turn at most, and the join
        // lies off a round one.
        const auto closes = [&](const Interval& gap) {
            const double g = gap.end - gap.start;
            if (!(g < 2 * r)) return false;
            double off = r - std::sqrt(r * r - g * g / 4);
            for (size_t c = 0; c < points; ++c) {
                if (holds(c, gap)) off += g * std::sin(m.turn[c] / 2) + off_round(m.turn[c]);
            }
            return off <= notch;
        };
        std::vector<bool> breaks(on.size() + 1, true);
        for (size_t k = 1; k < on.size(); ++k) breaks[k] = !closes({on[k - 1].end, on[k].start});
        // A closed subpath whose pattern is on at its end joins its last
        // dash to its first through its start.
        const bool on_at_end = m.closed && on.back().end >= length;
        if (on_at_end && std::none_of(breaks.begin() + 1, breaks.end() - 1, [](bool b) { return b; })) {
            emit(m.points, true);
            continue;
        }
        std::vector<Interval> parts;
        size_t first = 0;
        for (size_t k = 1; k <= on.size(); ++k) {
            if (k < on.size() && !breaks[k]) continue;
            parts.push_back({on[first].start, on[k - 1].end});
            first = k;
        }
        if (on_at_end) {
            // The last part runs on through the start into the first.
            parts.front().start = parts.back().start - length;
            parts.pop_back();
        }
        for (const Interval& part : parts) {
            if (!round_join) {
                // The corners it passes, along it (round a closed
                // subpath's start, for a part that runs on through it).
                std::vector<double> passed;
                for (size_t c = 0; c < points; ++c) {
                    const double s = part.start < 0 && m.at[c] > part.end ? m.at[c] - length : m.at[c];
                    if (m.turn[c] > 0 && s > part.start && s < part.end) passed.push_back(s);
                }
                std::sort(passed.begin(), passed.end());
                double last = part.start;
                for (double s : passed) {
                    if (s - last < shortest_beside_corner) return std::nullopt;
                    last = s;
                }
                if (!passed.empty() && part.end - last < shortest_beside_corner) return std::nullopt;
            }
            std::vector<Point> run;
            if (part.start < 0) {
                append_run(m, part.start + length, length, run);
                std::vector<Point> head;
                append_run(m, 0, part.end, head);
                run.insert(run.end(), head.begin() + 1, head.end());
            } else {
                append_run(m, part.start, part.end, run);
            }
            emit(run, false);
        }
    }
    if (runs.verbs.empty() || pieces * 2 > dashes) return std::nullopt;
    PathBounds bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i + 1 < runs.coords.size(); i += 2) {
        bounds = {std::min(bounds.left, runs.coords[i]), std::min(bounds.top, runs.coords[i + 1]),
                  std::max(bounds.right, runs.coords[i]), std::max(bounds.bottom, runs.coords[i + 1])};
    }
    runs.bounds = bounds;
    return runs;
}

}  // namespace qz
