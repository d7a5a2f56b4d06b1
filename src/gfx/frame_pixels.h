#pragma once
// A finished frame read back into memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gpu/format.h"

namespace qz {

// A finished frame's pixels: RGBA, rows top to bottom, alpha 255.
struct FramePixels {
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
};

enum class PixelAlpha : uint8_t { opaque, kept };

// Texture bytes (row pitch given) as RGBA, opaque unless the alpha is
// kept; BGRA formats are swapped back.
std::vector<uint8_t> frame_bytes_to_rgba(std::span<const std::byte> bytes, uint32_t width, uint32_t height,
                                         uint32_t row_pitch, gpu::TextureFormat format,
                                         PixelAlpha alpha = PixelAlpha::opaque);

}  // namespace qz
