/*
 * PathBuilder keeps verbs and user-space points in two parallel vectors, and each verb owns the
 * next points_of(verb) points in order; append_rect, append_round_rect and append_arc feed it
 * through its public calls. The move_required_ and last_move_ fields carry state across a close,
 * so that the next segment reopens a subpath at the last move point. map_path walks both vectors
 * in step to produce a DevicePath of doubles with its bounds, raising quadratics to cubics.
 * offset_path, axis_aligned and on_whole_pixels shift or test that result, and clip_path_to_box
 * flattens it to polylines and cuts those with Sutherland–Hodgman or Liang–Barsky.
 */
#include "canvas/canvas_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qz {

// Back to the state of a fresh builder, so a quad or cubic drawn next starts at (0, 0).
void PathBuilder::clear() {
    verbs_.clear();
    points_.clear();
    last_move_ = {};
    move_required_ = true;
}

void PathBuilder::move_to(float x, float y) {
    // A move right after a move replaces that move's point, so an empty subpath never stays in the
    // path: move(1, 2) then move(3, 4) leaves one move at (3, 4).
    if (!verbs_.empty() && verbs_.back() == PathVerb::move) {
        points_.back() = {x, y};
    } else {
        verbs_.push_back(PathVerb::move);
        points_.push_back({x, y});
    }
    // Kept as the point that a segment after a close, or start_segment, reopens from.
    last_move_ = {x, y};
    move_required_ = false;
}

void PathBuilder::start_segment() {
    // An open subpath is simply continued; only after a close or on a fresh builder is a move
    // inserted.
    if (!move_required_) return;
    move_to(last_move_.x, last_move_.y);
}

void PathBuilder::line_to(float x, float y) {
    // Unlike quad_to and cubic_to, which start from last_move_, a line on an empty builder only
    // sets the starting point.
    if (verbs_.empty()) {
        move_to(x, y);
        return;
    }
    start_segment();
    verbs_.push_back(PathVerb::line);
    points_.push_back({x, y});
}

void PathBuilder::quad_to(float cpx, float cpy, float x, float y) {
    start_segment();
    verbs_.push_back(PathVerb::quad);
    points_.push_back({cpx, cpy});
    points_.push_back({x, y});
}

void PathBuilder::cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    start_segment();
    verbs_.push_back(PathVerb::cubic);
    points_.push_back({c1x, c1y});
    points_.push_back({c2x, c2y});
    points_.push_back({x, y});
}

void PathBuilder::close() {
    // The flag is set even when no verb is pushed, so the next segment still reopens at
    // last_move_.
    if (!verbs_.empty() && verbs_.back() != PathVerb::close) verbs_.push_back(PathVerb::close);
    move_required_ = true;
}

bool PathBuilder::finishable() const {
    // A lone move fails here. Because close counts as a verb, a move followed only by a close
    // passes the count.
    if (verbs_.size() < 2) return false;
    return std::all_of(points_.begin(), points_.end(),
                       [](const PathPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

void append_rect(PathBuilder& path, float x, float y, float w, float h) {
    // A negative size drops the whole rectangle here, whereas append_round_rect flips it.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0) return;
    path.move_to(x, y);
    path.line_to(x + w, y);
    path.line_to(x + w, y + h);
    path.line_to(x, y + h);
    path.close();
}

void append_round_rect(PathBuilder& path, float x, float y, float w, float h, float radius) {
    // Flipping keeps the same area: x = 10 with w = −4 becomes x = 6 with w = 4.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    // The radius is capped by half of each side and then raised to 0 if negative: w = 10, h = 4,
    // radius 5 gives r = 2. Because fmin returns the number when the other operand is NaN, a NaN
    // radius gives half the smaller side.
    const float r = std::fmax(std::fmin(std::fmin(radius, w / 2), h / 2), 0.0f);
    // 0.5522848 is 4/3·(√2 − 1), the handle length of a cubic that matches a quarter circle of
    // radius 1.
    const float k = r * 0.5522848f;
    // The outline goes along the top edge, down the right side, back along the bottom and up the
    // left side, with a cubic at each corner, and then closes.
    path.move_to(x + r, y);
    path.line_to(x + w - r, y);
    path.cubic_to(x + w - r + k, y, x + w, y + r - k, x + w, y + r);
    path.line_to(x + w, y + h - r);
    path.cubic_to(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
    path.line_to(x + r, y + h);
    path.cubic_to(x + r - k, y + h, x, y + h - r + k, x, y + h - r);
    path.line_to(x, y + r);
    path.cubic_to(x, y + r - k, x + r - k, y, x + r, y);
    path.close();
}

namespace {

// 2π and π/2 rounded to single precision.
constexpr float two_pi = 6.2831855f;
constexpr float half_pi = 1.5707964f;

// The sweep the canvas rules give an arc from start to end, negative when
// counter-clockwise. In the drawing direction it is at most a whole turn;
// against it, what the whole turns leave. An end a whole number of turns
// away (arc(x, y, r, 0, 2π, true), the common way to write a circle) is the
// whole circle, as browsers draw it; a remainder within the rounding of the
// single-precision angles counts as whole turns.
float arc_sweep(float start, float end, bool counterclockwise) {
    // Example: start 0, end π/2, counter-clockwise: `along` is −π/2, so `rest` is π/2 and the
    // result is −(2π − π/2) = −3π/2, the long way round.
    const float sweep = end - start;
    const float direction = counterclockwise ? -1.0f : 1.0f;
    const float along = direction * sweep;  // positive in the drawing direction
    if (along >= two_pi) return direction * two_pi;
    if (along >= 0) return sweep;
    const float rest = std::fmod(-along, two_pi);
    // The tolerance grows with the size of the angles: four float epsilons relative to the raw
    // sweep.
    const float rounding = -along * 4 * std::numeric_limits<float>::epsilon();
    if (rest <= rounding || two_pi - rest <= rounding) return direction * two_pi;
    return direction * (two_pi - rest);
}

}  // namespace

void append_arc(PathBuilder& path, float cx, float cy, float rx, float ry, float rotation, float start, float end,
                bool counterclockwise) {
    // Only start and the raw sweep are checked here. A non-finite radius or rotation produces
    // non-finite points, which finishable later rejects.
    if (!std::isfinite(end - start) || !std::isfinite(start)) return;
    const float sweep = arc_sweep(start, end, counterclockwise);
    const float cos_r = std::cos(rotation);
    const float sin_r = std::sin(rotation);
    // R(rotation) · (ex, ey) + centre.
    auto place = [&](float ex, float ey) -> PathPoint {
        return {cx + cos_r * ex - sin_r * ey, cy + sin_r * ex + cos_r * ey};
    };
    auto at = [&](float t) { return place(rx * std::cos(t), ry * std::sin(t)); };

    // The arc joins the existing path by a line from its current point; an empty builder starts at
    // the arc's first point instead.
    const PathPoint first = at(start);
    if (path.empty()) {
        path.move_to(first.x, first.y);
    } else {
        path.line_to(first.x, first.y);
    }
    // One cubic per started quarter turn: a full turn gives 4 pieces and 1 radian gives 1. A zero
    // sweep still adds one degenerate cubic at the start point.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / half_pi)));
    const float step = sweep / static_cast<float>(pieces);
    // k = 4/3·tan(step/4) is the handle length of a cubic that matches a unit-circle arc of angle
    // `step`. The handles run along the tangent (−sin t, cos t), and scaling each axis by rx and
    // ry maps the circle onto the ellipse.
    const float k = 1.3333334f * std::tan(step / 4);
    // Each piece starts where the previous one ended, so the pieces stay joined. The last piece
    // ends at start + sweep, up to float rounding.
    float t0 = start;
    for (int i = 0; i < pieces; ++i) {
        const float t1 = t0 + step;
        const float c0 = std::cos(t0), s0 = std::sin(t0);
        const float c1 = std::cos(t1), s1 = std::sin(t1);
        const PathPoint a = place(rx * (c0 - k * s0), ry * (s0 + k * c0));
        const PathPoint b = place(rx * (c1 + k * s1), ry * (s1 - k * c1));
        const PathPoint end_point = place(rx * c1, ry * s1);
        path.cubic_to(a.x, a.y, b.x, b.y, end_point.x, end_point.y);
        t0 = t1;
    }
}

std::optional<DevicePath> map_path(const PathBuilder& path, const AffineTransform& t) {
    // Refuses the path before mapping: too few verbs, or any user point that is not finite.
    if (!path.finishable()) return std::nullopt;
    DevicePath out;
    out.verbs.reserve(path.verbs().size());
    out.coords.reserve(path.points().size() * 3);
    // The mapping is x′ = sx·x + kx·y + tx and y′ = ky·x + sy·y + ty, computed in doubles.
    const double sx = t.sx, kx = t.kx, ky = t.ky, sy = t.sy, tx = t.tx, ty = t.ty;
    // The bounds start inverted so that the first mapped point sets all four of them.
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    auto put = [&](double x, double y) {
        const double mx = sx * x + kx * y + tx;
        const double my = ky * x + sy * y + ty;
        out.coords.push_back(mx);
        out.coords.push_back(my);
        left = std::min(left, mx);
        top = std::min(top, my);
        right = std::max(right, mx);
        bottom = std::max(bottom, my);
    };
    const std::vector<PathPoint>& points = path.points();
    size_t at = 0;
    // The current user-space point, which raising a quadratic needs as its start.
    PathPoint last{};
    for (PathVerb verb : path.verbs()) {
        switch (verb) {
            case PathVerb::move:
            case PathVerb::line:
                put(points[at].x, points[at].y);
                last = points[at];
                out.verbs.push_back(verb);
                break;
            case PathVerb::quad: {
                // The cubic with the same curve: control points two thirds
                // of the way to the quadratic's control point.
                const PathPoint c = points[at];
                const PathPoint e = points[at + 1];
                // Raising happens in user space before mapping, and an affine map keeps it exact.
                // Start (0, 0), control (3, 0), end (3, 3) gives the cubic controls (2, 0) and (3,
                // 1).
                put(last.x + 2.0 / 3.0 * (c.x - last.x), last.y + 2.0 / 3.0 * (c.y - last.y));
                put(e.x + 2.0 / 3.0 * (c.x - e.x), e.y + 2.0 / 3.0 * (c.y - e.y));
                put(e.x, e.y);
                last = e;
                out.verbs.push_back(PathVerb::cubic);
                break;
            }
            case PathVerb::cubic:
                put(points[at].x, points[at].y);
                put(points[at + 1].x, points[at + 1].y);
                put(points[at + 2].x, points[at + 2].y);
                last = points[at + 2];
                out.verbs.push_back(verb);
                break;
            case PathVerb::close: out.verbs.push_back(verb); break;
        }
        // Advancing by the verb's point count keeps the index in points in step with the verbs.
        at += points_of(verb);
    }
    // A mapped coordinate that overflowed to infinity reaches a bound, and the whole path is then
    // refused.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) {
        return std::nullopt;
    }
    out.bounds = {left, top, right, bottom};
    return out;
}

// Every x, y pair and the four bounds are shifted by the same amounts; the loop stops at the last
// whole pair.
DevicePath offset_path(const DevicePath& path, double dx, double dy) {
    DevicePath out = path;
    for (size_t i = 0; i + 1 < out.coords.size(); i += 2) {
        out.coords[i] += dx;
        out.coords[i + 1] += dy;
    }
    out.bounds = {path.bounds.left + dx, path.bounds.top + dy, path.bounds.right + dx, path.bounds.bottom + dy};
    return out;
}

bool axis_aligned(const DevicePath& path) {
    const std::vector<double>& c = path.coords;
    // The subpath start and the current point both begin at (0, 0), so the closing check at the
    // first move passes.
    double start_x = 0, start_y = 0, x = 0, y = 0;
    // An edge is straight when its ends share an x or a y. Example: move (0, 0), line (4, 0), (4,
    // 3), (0, 3) passes, including the closing edge (0, 3)–(0, 0); a line to (5, 5) fails.
    const auto straight = [&](double to_x, double to_y) { return to_x == x || to_y == y; };
    size_t at = 0;
    for (PathVerb verb : path.verbs) {
        switch (verb) {
            case PathVerb::move:
                // A fill closes the subpath before it.
                if (!straight(start_x, start_y)) return false;
                start_x = x = c[at];
                start_y = y = c[at + 1];
                at += 2;
                break;
            case PathVerb::line:
                if (!straight(c[at], c[at + 1])) return false;
                x = c[at];
                y = c[at + 1];
                at += 2;
                break;
            case PathVerb::close:
                if (!straight(start_x, start_y)) return false;
                x = start_x;
                y = start_y;
                break;
            case PathVerb::quad:
            case PathVerb::cubic: return false;
        }
    }
    // The last subpath is also closed implicitly, since a fill closes it.
    return straight(start_x, start_y);
}

bool on_whole_pixels(const DevicePath& path) {
    // Each coordinate is compared with its floor: 2.0 passes and 2.5 fails.
    return std::all_of(path.coords.begin(), path.coords.end(), [](double v) { return v == std::floor(v); });
}

double control_polygon_length(const PathBuilder& path) {
    double length = 0;
    PathPoint last{};
    size_t at = 0;
    const std::vector<PathPoint>& points = path.points();
    for (PathVerb verb : path.verbs()) {
        for (uint32_t i = 0; i < points_of(verb); ++i) {
            const PathPoint& p = points[at + i];
            // A move's point only becomes the new `last` and adds no length; every other point
            // adds its distance from the point before it. Move (0, 0) then line (3, 4) gives 5. A
            // close adds nothing, so the closing edge is not counted.
            if (verb != PathVerb::move) length += std::hypot(double{p.x} - last.x, double{p.y} - last.y);
            last = p;
        }
        at += points_of(verb);
    }
    return length;
}

namespace {

struct Point2 {
    double x, y;
};

// Subpaths of a device path flattened to polylines.
struct Polyline {
    std::vector<Point2> points;
    // Set by a close verb; clip_path_to_box then cuts the polyline as a polygon.
    bool closed = false;
};

// Each move opens a polyline. A close marks the current polyline closed and opens a new one at its
// first point, so segments after a close continue from the subpath's start. The empty checks start
// a polyline at (0, 0) for a path that does not begin with a move.
std::vector<Polyline> flatten(const DevicePath& path) {
    std::vector<Polyline> lines;
    size_t at = 0;
    auto point = [&](size_t i) { return Point2{path.coords[2 * i], path.coords[2 * i + 1]}; };
    Point2 start{0, 0};
    for (PathVerb verb : path.verbs) {
        switch (verb) {
            case PathVerb::move:
                start = point(at);
                lines.push_back({{start}, false});
                ++at;
                break;
            case PathVerb::line:
                if (lines.empty()) lines.push_back({{start}, false});
                lines.back().points.push_back(point(at));
                ++at;
                break;
            case PathVerb::cubic: {
                if (lines.empty()) lines.push_back({{start}, false});
                const Point2 p0 = lines.back().points.back();
                const Point2 p1 = point(at), p2 = point(at + 1), p3 = point(at + 2);
                // Enough pieces for a tenth of a pixel of error at a visible
                // scale, and never more than 1024 per curve.
                const double span = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                                    std::hypot(p3.x - p2.x, p3.y - p2.y);
                // The piece count is the square root of the control polygon's length, kept between
                // 1 and 1024: a 100-pixel span gives 10 pieces, and 0.5 pixels gives 1.
                const int pieces = static_cast<int>(std::clamp(std::sqrt(span), 1.0, 1024.0));
                for (int i = 1; i <= pieces; ++i) {
                    // t runs from 1/pieces to 1 and u is 0 at the end, so the last point lands on
                    // p3.
                    const double t = static_cast<double>(i) / pieces, u = 1 - t;
                    lines.back().points.push_back(
                        {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                         u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
                }
                at += 3;
                break;
            }
            case PathVerb::close:
                if (!lines.empty()) {
                    lines.back().closed = true;
                    // The polyline opened here holds one point. clip_path_to_box skips it unless
                    // more segments follow.
                    start = lines.back().points.front();
                    lines.push_back({{start}, false});
                }
                break;
            case PathVerb::quad: break;  // mapped paths hold no quadratics
        }
    }
    return lines;
}

// One Sutherland–Hodgman step: the polygon's part on the inside of an edge.
template <class Inside, class Cross>
std::vector<Point2> cut_polygon(const std::vector<Point2>& polygon, Inside inside, Cross cross) {
    std::vector<Point2> out;
    if (polygon.empty()) return out;
    // Starting from the last vertex makes the closing edge the first one tested.
    Point2 previous = polygon.back();
    for (const Point2& current : polygon) {
        const bool in_now = inside(current);
        const bool in_before = inside(previous);
        // An edge entering the inside adds its crossing point and then its end; an edge leaving
        // adds only its crossing point; an edge outside on both ends adds nothing.
        if (in_now) {
            if (!in_before) out.push_back(cross(previous, current));
            out.push_back(current);
        } else if (in_before) {
            out.push_back(cross(previous, current));
        }
        previous = current;
    }
    return out;
}

std::vector<Point2> clip_polygon(std::vector<Point2> polygon, const PathBounds& box) {
    auto at_x = [](double x) {
        // Only called for an edge with one end on each side of x, so b.x differs from a.x and the
        // division is defined; the same holds for at_y.
        return [x](Point2 a, Point2 b) { return Point2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto at_y = [](double y) {
        return [y](Point2 a, Point2 b) { return Point2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    // The four sides cut in turn, each pass taking the previous pass's polygon.
    polygon = cut_polygon(polygon, [&](Point2 p) { return p.x >= box.left; }, at_x(box.left));
    polygon = cut_polygon(polygon, [&](Point2 p) { return p.x <= box.right; }, at_x(box.right));
    polygon = cut_polygon(polygon, [&](Point2 p) { return p.y >= box.top; }, at_y(box.top));
    polygon = cut_polygon(polygon, [&](Point2 p) { return p.y <= box.bottom; }, at_y(box.bottom));
    return polygon;
}

// Liang–Barsky: the part of segment a-b inside the box, if any.
bool clip_segment(Point2& a, Point2& b, const PathBounds& box) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // For each side of the box, p < 0 marks the segment entering through it and p > 0 leaving.
    // Example: (−5, 0)–(5, 0) against x in 0..10, y in −1..1: the left side gives t0 = 0.5, and
    // the result is (0, 0)–(5, 0).
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the segment is wholly outside when its start is beyond the side,
        // otherwise this side does not cut it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        if (t0 > t1) return false;
    }
    // The new b is computed from the old a, so a is overwritten last.
    const Point2 start{a.x + t0 * dx, a.y + t0 * dy};
    b = {a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    return true;
}

}  // namespace

DevicePath clip_path_to_box(const DevicePath& path, const PathBounds& box, bool closed_only) {
    DevicePath out;
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    auto put = [&](PathVerb verb, Point2 p) {
        out.verbs.push_back(verb);
        out.coords.push_back(p.x);
        out.coords.push_back(p.y);
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    };
    for (const Polyline& line : flatten(path)) {
        // Polylines of a single point are skipped: a lone move, or the polyline flatten opens
        // after each close.
        if (line.points.size() < 2) continue;
        // With closed_only set, an open subpath is also cut as a polygon, which adds its closing
        // edge. A polygon of fewer than 2 points after cutting lies outside the box and is
        // dropped.
        if (line.closed || closed_only) {
            const std::vector<Point2> polygon = clip_polygon(line.points, box);
            if (polygon.size() < 2) continue;
            put(PathVerb::move, polygon.front());
            for (size_t i = 1; i < polygon.size(); ++i) put(PathVerb::line, polygon[i]);
            out.verbs.push_back(PathVerb::close);
            continue;
        }
        bool open = false;
        Point2 last_end{};
        for (size_t i = 1; i < line.points.size(); ++i) {
            Point2 a = line.points[i - 1], b = line.points[i];
            if (!clip_segment(a, b, box)) {
                open = false;
                continue;
            }
            // A new subpath starts when the previous segment was cut away entirely, or when this
            // segment re-enters the box away from where the last one ended.
            if (!open || a.x != last_end.x || a.y != last_end.y) put(PathVerb::move, a);
            put(PathVerb::line, b);
            last_end = b;
            open = true;
        }
    }
    // With nothing kept, the bounds stay at their zero defaults instead of the inverted
    // infinities.
    if (out.verbs.empty()) return out;
    out.bounds = {left, top, right, bottom};
    return out;
}

}  // namespace qz
