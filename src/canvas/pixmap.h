#pragma once
// A premultiplied RGBA8 bitmap, rows top to bottom, tightly packed.

#include <cstdint>
#include <vector>

namespace qz {

struct Pixmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    static Pixmap transparent(uint32_t w, uint32_t h) {
        return Pixmap{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
    }
};

}  // namespace qz
