#pragma once
// Reading canvases drawn by the runner: premultiplied RGBA pixels of an
// entry, whatever byte order the table keeps.

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"

namespace qz::test {

using Rgba = std::array<int, 4>;

inline Rgba pixel_at(const Pixmap& pixmap, uint32_t x, uint32_t y) {
    const uint8_t* p = pixmap.pixels.data() + (size_t{y} * pixmap.width + x) * 4;
    return {p[pixel_red], p[pixel_green], p[pixel_blue], p[pixel_alpha]};
}

inline Rgba pixel_at(const NativeState& native, uint32_t id, uint32_t x, uint32_t y) {
    return pixel_at(native.canvas_table.at(id).pixels, x, y);
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance) {
    for (size_t i = 0; i < 4; ++i) {
        if (a[i] - b[i] > tolerance || b[i] - a[i] > tolerance) return false;
    }
    return true;
}

inline std::string text_of(const Rgba& p) {
    std::ostringstream text;
    text << "(" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << ")";
    return text.str();
}

}  // namespace qz::test
