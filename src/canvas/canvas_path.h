#pragma once
// The current path of a batch: a builder of move, line, quadratic, cubic and
// close verbs with points in user space, its arcs and rounded rectangles,
// and the finished path mapped into device space for filling, stroking and
// clipping.

#include <cstdint>
#include <optional>
#include <vector>

#include "canvas/affine_transform.h"

namespace qz {

enum class FillRule : uint8_t { nonzero, evenodd };

enum class PathVerb : uint8_t { move, line, quad, cubic, close };

// Points per verb: move 1, line 1, quad 2, cubic 3, close 0.
constexpr uint32_t points_of(PathVerb verb) {
    switch (verb) {
        case PathVerb::move:
        case PathVerb::line: return 1;
        case PathVerb::quad: return 2;
        case PathVerb::cubic: return 3;
        case PathVerb::close: return 0;
    }
    return 0;
}

struct PathPoint {
    float x = 0;
    float y = 0;
    bool operator==(const PathPoint&) const = default;
};

class PathBuilder {
public:
    void clear();
    void move_to(float x, float y);
    // On an empty builder a move-to instead.
    void line_to(float x, float y);
    void quad_to(float cpx, float cpy, float x, float y);
    void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // Nothing on an empty builder or right after a close; the next segment
    // starts a new subpath at the closed one's start.
    void close();

    bool empty() const { return verbs_.empty(); }
    const std::vector<PathVerb>& verbs() const { return verbs_; }
    const std::vector<PathPoint>& points() const { return points_; }
    // Whether the builder can be finished: at least one segment after a
    // move, and every point finite.
    bool finishable() const;

private:
    // After a close, or on an empty builder, a segment first starts a
    // subpath at the last move point ((0, 0) when there is none).
    void start_segment();

    std::vector<PathVerb> verbs_;
    std::vector<PathPoint> points_;
    PathPoint last_move_;
    bool move_required_ = true;
};

// A closed rectangle subpath; nothing unless every value is finite and the
// width and height are not negative.
void append_rect(PathBuilder& path, float x, float y, float w, float h);
// A closed rounded rectangle with one radius, lowered to half the smaller
// side; a negative width or height is normalised first.
void append_round_rect(PathBuilder& path, float x, float y, float w, float h, float radius);
// An elliptic arc as cubic pieces of at most a quarter turn each, begun by
// a line (or a move on an empty builder) to its start.
void append_arc(PathBuilder& path, float cx, float cy, float rx, float ry, float rotation, float start, float end,
                bool counterclockwise);

// Device-pixel bounds of a path, in double precision.
struct PathBounds {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PathBounds&) const = default;
};

// A finished path mapped into device space: quadratics raised to cubics,
// points as doubles.
struct DevicePath {
    std::vector<PathVerb> verbs;  // move, line, cubic, close
    std::vector<double> coords;   // x, y pairs
    PathBounds bounds;

    bool operator==(const DevicePath&) const = default;
};

// The builder under `transform`; none when it cannot be finished or a
// mapped point is not finite.
std::optional<DevicePath> map_path(const PathBuilder& path, const AffineTransform& transform);

// The same path moved by (dx, dy) device pixels.
DevicePath offset_path(const DevicePath& path, double dx, double dy);

// Whether every edge of the path as a fill closes it is horizontal or
// vertical: a union of axis-aligned rectangles.
bool axis_aligned(const DevicePath& path);
// Whether every point of the path lies on whole pixels.
bool on_whole_pixels(const DevicePath& path);

// The length of the builder's control polygon in user space, an upper
// bound of the path's length.
double control_polygon_length(const PathBuilder& path);

// The path flattened to lines and cut to the box, for geometry beyond the
// rasterizer's coordinate range. Closed subpaths are cut as polygons (which
// keeps their winding inside the box); open ones as polylines, split where
// they leave it. `closed_only` cuts every subpath as a polygon (fills).
DevicePath clip_path_to_box(const DevicePath& path, const PathBounds& box, bool closed_only);

}  // namespace qz
