#pragma once
// The mip chain of a scene texture, built on the CPU from premultiplied
// RGBA8 bytes (so that partly transparent edges do not darken).

#include <cstdint>
#include <span>
#include <vector>

namespace qz {

// floor(log2(max(width, height))) + 1 when both sides exceed 1, else 1.
uint32_t mip_level_count(uint32_t width, uint32_t height);

// One RGBA8 level, rows top to bottom, tightly packed.
struct MipLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// The level below a width × height level (at least width × height × 4
// bytes): max(1, floor(side / 2)) on each side; each byte of a texel is
// (a + b + c + d + 2) / 4 rounded down over the 2 × 2 source texels, the
// last row and column standing in for those past the edge.
MipLevel next_mip_level(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);

}  // namespace qz
