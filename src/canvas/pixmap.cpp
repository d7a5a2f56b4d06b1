#include "canvas/pixmap.h"

#include <algorithm>

namespace qz {
namespace {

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

}  // namespace qz
