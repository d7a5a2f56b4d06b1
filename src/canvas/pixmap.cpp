/*
 * Byte-level work on areas of 4-byte pixels, each assumed inside the pixmap. copy_area packs an
 * area into a pixmap as wide as the area. put_back_uncovered reads `kept` with rows that wide, so
 * `kept` must be copy_area's result for the same area.
 */
#include "canvas/pixmap.h"

#include <algorithm>

namespace qz {
namespace {

// Rows hold width pixels of 4 bytes each: width 10, x 3, y 2 gives (2 × 10 + 3) × 4 = 92.
size_t offset_of(const Pixmap& pixmap, int32_t x, int32_t y) {
    return (static_cast<size_t>(y) * pixmap.width + static_cast<size_t>(x)) * 4;
}

}  // namespace

void clear_area(Pixmap& pixmap, const PixelRect& area) {
    const size_t bytes = static_cast<size_t>(area.x1 - area.x0) * 4;
    for (int32_t y = area.y0; y < area.y1; ++y) {
        std::fill_n(pixmap.pixels.data() + offset_of(pixmap, area.x0, y), bytes, uint8_t{0});
    }
}

Pixmap copy_area(const Pixmap& pixmap, const PixelRect& area) {
    const auto w = static_cast<uint32_t>(area.x1 - area.x0), h = static_cast<uint32_t>(area.y1 - area.y0);
    Pixmap out{w, h, {}};
    out.pixels.reserve(size_t{w} * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = pixmap.pixels.data() + offset_of(pixmap, area.x0, area.y0 + static_cast<int32_t>(y));
        out.pixels.insert(out.pixels.end(), row, row + size_t{w} * 4);
    }
    return out;
}

void put_back_uncovered(const Pixmap& kept, const PixelRect& area, Pixmap& pixmap, std::span<const PixelRect> covers) {
    const size_t row_bytes = static_cast<size_t>(area.x1 - area.x0) * 4;
    for (int32_t y = area.y0; y < area.y1; ++y) {
        int32_t x = area.x0;
        while (x < area.x1) {
            // Past a cover that holds x, or up to the next one on this row.
            int32_t skip_to = x;
            // Covers on row y that hold x push skip_to to their right edge, and those starting
            // right of x end the run to copy. For area x 0..10 and one cover at 3..6, the loop
            // copies 0..3, skips to 6, then copies 6..10.
            int32_t next_start = area.x1;
            for (const PixelRect& c : covers) {
                if (y < c.y0 || y >= c.y1 || c.x1 <= x) continue;
                if (c.x0 <= x) {
                    skip_to = std::max(skip_to, c.x1);
                } else {
                    next_start = std::min(next_start, c.x0);
                }
            }
            if (skip_to > x) {
                x = skip_to;
                continue;
            }
            // kept's rows are area-wide and start at the area's corner, so its offset is taken
            // from area.x0 and area.y0.
            const uint8_t* from = kept.pixels.data() + static_cast<size_t>(y - area.y0) * row_bytes +
                                  static_cast<size_t>(x - area.x0) * 4;
            std::copy_n(from, static_cast<size_t>(next_start - x) * 4, pixmap.pixels.data() + offset_of(pixmap, x, y));
            x = next_start;
        }
    }
}

}  // namespace qz
