#pragma once
// A 2D affine transform in the rasterizer's field order. The canvas values
// a, b, c, d, e, f are sx = a, ky = b, kx = c, sy = d, tx = e, ty = f; a point
// (x, y) maps to (sx·x + kx·y + tx, ky·x + sy·y + ty).

#include <algorithm>
#include <cmath>
#include <limits>

namespace qz {

struct AffineTransform {
    float sx = 1;
    float kx = 0;
    float ky = 0;
    float sy = 1;
    float tx = 0;
    float ty = 0;

    bool operator==(const AffineTransform&) const = default;

    static AffineTransform from_canvas(float a, float b, float c, float d, float e, float f) {
        return AffineTransform{a, c, b, d, e, f};
    }
    static AffineTransform translation(float x, float y) { return AffineTransform{1, 0, 0, 1, x, y}; }
};

// outer × inner: the inner transform applies to points first.
inline AffineTransform concat(const AffineTransform& outer, const AffineTransform& inner) {
    return AffineTransform{
        outer.sx * inner.sx + outer.kx * inner.ky,
        outer.sx * inner.kx + outer.kx * inner.sy,
        outer.ky * inner.sx + outer.sy * inner.ky,
        outer.ky * inner.kx + outer.sy * inner.sy,
        outer.sx * inner.tx + outer.kx * inner.ty + outer.tx,
        outer.ky * inner.tx + outer.sy * inner.ty + outer.ty,
    };
}

// The determinant of the linear part, in doubles.
inline double determinant(const AffineTransform& t) { return double{t.sx} * t.sy - double{t.kx} * t.ky; }

// The user-space vector that the linear part maps to the device vector
// (dx, dy), for a transform whose determinant is `det` (not 0); and its
// length.
struct UserVector {
    double x = 0;
    double y = 0;
};
inline UserVector user_vector(double dx, double dy, const AffineTransform& t, double det) {
    return {(t.sy * dx - t.kx * dy) / det, (t.sx * dy - t.ky * dx) / det};
}
inline double user_length(double dx, double dy, const AffineTransform& t, double det) {
    const UserVector u = user_vector(dx, dy, t, det);
    return std::hypot(u.x, u.y);
}

// The larger singular value of the linear part: how much the transform
// stretches a length at most (infinite for a transform that is not finite).
inline double max_stretch(const AffineTransform& t) {
    const double a = t.sx, b = t.ky, c = t.kx, d = t.sy;
    const double sum = a * a + b * b + c * c + d * d;
    const double det = a * d - b * c;
    const double value = std::sqrt(std::max(0.0, (sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2));
    return std::isfinite(value) ? value : std::numeric_limits<double>::infinity();
}

}  // namespace qz
