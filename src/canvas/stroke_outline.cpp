#include "canvas/stroke_outline.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qz {
namespace {

struct Vector {
    double x = 0, y = 0;
};

double length(Vector v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool is_zero(Vector v) { return v.x == 0 && v.y == 0; }

// cairo keeps points in 24.8 fixed point: a direction shorter than this
// may be empty to it (then it skips the segment, and joins its neighbours
// instead) or point elsewhere, so the join it makes there is not known.
constexpr double shortest_known_direction = 1.0 / 64;

// Rounding both ends of a direction to 1/256 pixel turns it by at most
// about this many radians times 1 / its length.
constexpr double rounding_turn = 0.012;

// How far a miter join of two directions can reach from its vertex, in half
// widths: 1 / sin(ψ / 2) for the interior angle ψ, the angle first narrowed
// by as much as rounding may turn the directions; never more than the miter
// limit, beyond which cairo bevels.
double miter_tip(Vector in, Vector out) {
    const double in_length = length(in), out_length = length(out);
    const double cosine = std::clamp(-(in.x * out.x + in.y * out.y) / (in_length * out_length), -1.0, 1.0);
    const double narrowing = rounding_turn / std::min(in_length, out_length);
    // sin((ψ − narrowing) / 2) from the half angle's sine and cosine, taken
    // low: cos x ≥ 1 − x² / 2 and sin x ≤ x.
    const double half_sine = std::sqrt((1 - cosine) / 2) * (1 - narrowing * narrowing / 8) -
                             std::sqrt((1 + cosine) / 2) * narrowing / 2;
    if (!(half_sine > 1 / stroke_miter_limit)) return stroke_miter_limit;
    return 1 / half_sine;
}

// The joins of a path in the order cairo's stroker makes them: between
// consecutive segments that are not empty, and where a closed subpath
// meets its start. Answers the farthest tip, or the miter limit when a
// join cannot be known. With `curves_joined` (the dashed stroker, which
// flattens curves into lines joined like any others) a curve gives the
// limit too; the solid stroker keeps a curve's outline within a half
// width.
double farthest_miter(const DevicePath& path, bool curves_joined) {
    double farthest = 1;
    std::optional<Vector> first, last;  // of the current subpath
    Vector start, at;
    bool unknown = false;
    const auto enter = [&](Vector direction) {
        if (length(direction) < shortest_known_direction) {
            unknown = true;
            return;
        }
        if (last) farthest = std::max(farthest, miter_tip(*last, direction));
        if (!first) first = direction;
    };
    const auto close = [&] {
        const Vector back{start.x - at.x, start.y - at.y};
        if (!is_zero(back)) {
            enter(back);
            last = back;
        }
        if (last && first) farthest = std::max(farthest, miter_tip(*last, *first));
        first.reset();
        last.reset();
        at = start;
    };
    const std::vector<double>& c = path.coords;
    size_t i = 0;
    for (PathVerb verb : path.verbs) {
        switch (verb) {
            case PathVerb::move:
                start = at = {c[i], c[i + 1]};
                first.reset();
                last.reset();
                i += 2;
                break;
            case PathVerb::line: {
                const Vector to{c[i], c[i + 1]};
                const Vector direction{to.x - at.x, to.y - at.y};
                if (!is_zero(direction)) {
                    enter(direction);
                    last = direction;
                    at = to;
                }
                i += 2;
                break;
            }
            case PathVerb::cubic: {
                const Vector b{c[i], c[i + 1]}, d{c[i + 2], c[i + 3]}, e{c[i + 4], c[i + 5]};
                i += 6;
                // As cairo takes a spline's end tangents: the first control
                // point that differs from the end.
                const Vector starts[] = {{b.x - at.x, b.y - at.y}, {d.x - at.x, d.y - at.y}, {e.x - at.x, e.y - at.y}};
                const Vector ends[] = {{e.x - d.x, e.y - d.y}, {e.x - b.x, e.y - b.y}, {e.x - at.x, e.y - at.y}};
                const auto* out = std::find_if(std::begin(starts), std::end(starts), [](Vector v) { return !is_zero(v); });
                const auto* in = std::find_if(std::begin(ends), std::end(ends), [](Vector v) { return !is_zero(v); });
                if (out == std::end(starts) || in == std::end(ends)) break;  // a point: skipped
                if (curves_joined) unknown = true;
                enter(*out);
                if (length(*in) < shortest_known_direction) unknown = true;
                last = *in;
                at = e;
                break;
            }
            case PathVerb::close: close(); break;
            case PathVerb::quad: break;  // mapped paths hold no quadratics
        }
        if (unknown) return stroke_miter_limit;
    }
    return farthest;
}

// So many half widths of the stroke in device pixels, with what rounding
// adds: joins and caps are built from offsets rounded to 1/256 pixel.
double reach_of(double half_widths, const StrokeSettings& stroke, const AffineTransform& transform) {
    return stroke.width / 2 * max_stretch(transform) * half_widths * 1.02 + 0.02;
}

// Whether the transform keeps angles (a rotation with one scale, perhaps
// mirrored): the dashed stroker tests the miter limit on user-space angles.
bool keeps_angles(const AffineTransform& t) {
    const double scale = std::max({std::fabs(t.sx), std::fabs(t.sy), std::fabs(t.kx), std::fabs(t.ky)});
    const double tolerance = 1e-6 * scale;
    const bool rotation = std::fabs(t.sx - t.sy) <= tolerance && std::fabs(t.kx + t.ky) <= tolerance;
    const bool mirrored = std::fabs(t.sx + t.sy) <= tolerance && std::fabs(t.kx - t.ky) <= tolerance;
    return rotation || mirrored;
}

// A single-subpath path walked as the turns between its directions (each
// line, each leg of a cubic's control polygon, the closing segment last),
// checking that they go one way, never back.
class LoopWalk {
public:
    explicit LoopWalk(Vector start) : start_(start), end_(start) {}

    void leg(Vector to) {
        const Vector direction{to.x - end_.x, to.y - end_.y};
        end_ = to;
        if (is_zero(direction)) return;
        const double size = length(direction);
        // Too short for cairo's fixed point to keep its direction: cairo
        // may point it anywhere, and join its neighbours to it so.
        if (size < shortest_known_direction) {
            ++specks_;
            return;
        }
        if (legs_ == 0) first_ = {direction, size};
        else take_turn(last_, {direction, size});
        last_ = {direction, size};
        ++legs_;
    }

    // The turn from the last direction back to the first.
    void come_round() {
        if (legs_ > 0) take_turn(last_, first_);
    }

    // Every turn goes one way and none goes back; the directions wind once
    // round.
    bool one_way_once_round() const { return one_way_ && (windings_ == 1 || windings_ == -1); }
    int legs() const { return legs_; }
    int specks() const { return specks_; }
    Vector start() const { return start_; }
    Vector end() const { return end_; }
    // Whether the last turn taken is all but straight on.
    bool went_on_straight() const { return went_on_straight_; }

private:
    struct Leg {
        Vector direction;
        double size = 0;
    };

    // A turn the other way that bends the polygon by less than cairo's
    // rounding of a point (a float path's straight stretch) counts as none.
    // The winding counts the directions passing the one along +x.
    void take_turn(const Leg& from, const Leg& to) {
        const Vector a = from.direction, b = to.direction;
        const double cross = a.x * b.y - a.y * b.x, dot = a.x * b.x + a.y * b.y;
        const double sizes = from.size * to.size;
        if (dot < -0.9991 * sizes) one_way_ = false;  // turning back, by more than 3.1 radians
        if (cross > 0 && a.y < 0 && b.y >= 0) ++windings_;
        if (cross < 0 && b.y < 0 && a.y >= 0) --windings_;
        went_on_straight_ = dot > 0 && std::fabs(cross) <= 1e-2 * sizes;
        if (dot > 0 && std::fabs(cross) <= std::max(from.size, to.size) / 512) return;
        const int sense = cross > 0 ? 1 : -1;
        if (sense_ != 0 && sense != sense_) one_way_ = false;
        sense_ = sense;
    }

    Vector start_, end_;
    Leg first_, last_;
    int legs_ = 0, specks_ = 0, sense_ = 0, windings_ = 0;
    bool one_way_ = true, went_on_straight_ = false;
};

}  // namespace

bool strokes_as_boxes(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform) {
    // cairo's own test is on its fixed-point path, which keeps a line
    // that is upright in doubles upright.
    return (stroke.join == LineJoin::miter || stroke.join == LineJoin::miter_clip) && stroke.cap != LineCap::round &&
           transform.kx == 0 && transform.ky == 0 && axis_aligned(path);
}

bool strokes_one_convex_ring(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform) {
    if (!stroke.dash.empty() || path.verbs.empty() || path.verbs.front() != PathVerb::move) return false;
    const PathBounds& b = path.bounds;
    const double half_width = stroke.width / 2 * max_stretch(transform);
    if (!(half_width <= std::min(b.right - b.left, b.bottom - b.top) / 4)) return false;
    const std::vector<double>& c = path.coords;
    LoopWalk walk({c[0], c[1]});
    bool closed = false;
    size_t i = 2;
    for (size_t v = 1; v < path.verbs.size(); ++v) {
        if (closed) return false;  // a second subpath
        switch (path.verbs[v]) {
            case PathVerb::line: walk.leg({c[i], c[i + 1]}); i += 2; break;
            case PathVerb::cubic:
                for (int k = 0; k < 3; ++k) walk.leg({c[i + 2 * k], c[i + 2 * k + 1]});
                i += 6;
                break;
            case PathVerb::close:
                walk.leg(walk.start());
                closed = true;
                break;
            case PathVerb::move:
            case PathVerb::quad: return false;
        }
    }
    walk.come_round();
    if (walk.legs() < 3) return false;
    // Round and bevel joins stay within a half width of their vertex
    // whatever they join, so a few specks (a rounded rectangle's empty
    // sides, a close that is nearly none) leave the ring as it was; a miter
    // to a speck pointing anywhere could stand out of it.
    if (walk.specks() > 8 ||
        (walk.specks() > 0 && stroke.join != LineJoin::round && stroke.join != LineJoin::bevel)) {
        return false;
    }
    // Unclosed, the loop must end where it began, heading the way it set
    // out, so that its end caps meet: butt caps leave a seam, round ones
    // stay inside the ring, square ones would stand out of it.
    if (!closed) {
        const Vector gap{walk.end().x - walk.start().x, walk.end().y - walk.start().y};
        if (length(gap) > 1e-3 || stroke.cap == LineCap::square || !walk.went_on_straight()) return false;
    }
    // Turning one way through one whole turn, the control polygon makes
    // each cubic a convex arc and the loop a convex curve.
    return walk.one_way_once_round();
}

ReachRange stroke_outline_reach_range(const StrokeSettings& stroke, const AffineTransform& transform) {
    const double cap = stroke.cap == LineCap::square ? std::sqrt(2.0) : 1.0;
    const double joins = stroke.join == LineJoin::bevel ? cap : std::max(cap, stroke_miter_limit);
    return {reach_of(cap, stroke, transform), reach_of(joins, stroke, transform)};
}

double stroke_outline_reach(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform) {
    // A square cap's corners lie √2 half widths from the end; butt and
    // round caps, bevel joins and curves stay within one. Round joins do
    // too, except where a subpath closes: there cairo mitres a turn too
    // small for its fan.
    double half_widths = stroke.cap == LineCap::square ? std::sqrt(2.0) : 1.0;
    if (stroke.join != LineJoin::bevel) {
        const bool dashed = !stroke.dash.empty();
        const double tip = dashed && !keeps_angles(transform) ? stroke_miter_limit : farthest_miter(path, dashed);
        half_widths = std::max(half_widths, tip);
    }
    return reach_of(half_widths, stroke, transform);
}

}  // namespace qz
