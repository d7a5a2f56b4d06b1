/*
 * Counts a texture's mip levels and box-filters one premultiplied RGBA8 level into the next,
 * clamping reads at odd edges.
 */
#include "gfx/mip_chain.h"

#include <algorithm>
#include <bit>

namespace qz {

uint32_t mip_level_count(uint32_t width, uint32_t height) {
    // A side of 1 or less gives one level: 256 × 1 gives 1, while 256 × 2 gives bit_width(256) =
    // 9.
    if (width <= 1 || height <= 1) return 1;
    return static_cast<uint32_t>(std::bit_width(std::max(width, height)));
}

MipLevel next_mip_level(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
    MipLevel level;
    level.width = std::max<uint32_t>(1, width / 2);
    level.height = std::max<uint32_t>(1, height / 2);
    // Zero sides or too few bytes return the halved size with no texels.
    if (width == 0 || height == 0 || rgba.size() < size_t{width} * height * 4) return level;
    level.rgba.resize(size_t{level.width} * level.height * 4);
    const size_t row = size_t{width} * 4;
    uint8_t* out = level.rgba.data();
    for (uint32_t y = 0; y < level.height; ++y) {
        const uint8_t* row0 = rgba.data() + std::min(2 * y, height - 1) * row;
        const uint8_t* row1 = rgba.data() + std::min(2 * y + 1, height - 1) * row;
        for (uint32_t x = 0; x < level.width; ++x) {
            const size_t x0 = size_t{std::min(2 * x, width - 1)} * 4;
            const size_t x1 = size_t{std::min(2 * x + 1, width - 1)} * 4;
            for (size_t k = 0; k < 4; ++k) {
                // The +2 rounds to nearest: bytes 1, 2, 2, 2 give (7 + 2) / 4 = 2.
                unsigned sum = 2u + row0[x0 + k] + row0[x1 + k] + row1[x0 + k] + row1[x1 + k];
                *out++ = static_cast<uint8_t>(sum / 4);
            }
        }
    }
    return level;
}

}  // namespace qz
