#pragma once
// Device-pixel rectangles and the few operations on them that drawing,
// damage tracking and the heads-up display share.

#include <algorithm>
#include <cstdint>

namespace qz {

// Device-pixel rectangle, right and bottom exclusive.
struct PixelRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PixelRect&) const = default;
};

// The pixels in both; the empty rectangle (all zeros) when there are none.
inline PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const PixelRect cut{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (cut.x0 >= cut.x1 || cut.y0 >= cut.y1) return PixelRect{};
    return cut;
}

// The smallest rectangle holding both.
inline PixelRect united(const PixelRect& a, const PixelRect& b) {
    return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Whether they share a pixel.
inline bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Whether `outer` holds every pixel of `inner`.
inline bool holds(const PixelRect& outer, const PixelRect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

}  // namespace qz
