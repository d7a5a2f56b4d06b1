/*
 * Converts read-back texture bytes into tightly packed RGBA rows. Padding past width × 4 bytes in
 * each row is dropped, and red and blue are swapped for BGRA formats.
 */
#include "gfx/frame_pixels.h"

namespace qz {

std::vector<uint8_t> frame_bytes_to_rgba(std::span<const std::byte> bytes, uint32_t width, uint32_t height,
                                         uint32_t row_pitch, gpu::TextureFormat format, PixelAlpha alpha) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // Too short a pitch or too few bytes gives an empty result. For example, width 100 needs a
    // pitch of at least 400, and pitch 512 with height 10 needs 5120 bytes.
    if (row_pitch < width * 4 || bytes.size() < static_cast<size_t>(row_pitch) * height) return {};
    bool bgra = format == gpu::TextureFormat::Bgra8Unorm || format == gpu::TextureFormat::Bgra8UnormSrgb;
    for (uint32_t y = 0; y < height; ++y) {
        const std::byte* row = bytes.data() + static_cast<size_t>(y) * row_pitch;
        uint8_t* out = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            const std::byte* pixel = row + 4 * x;
            out[4 * x + 0] = static_cast<uint8_t>(pixel[bgra ? 2 : 0]);
            out[4 * x + 1] = static_cast<uint8_t>(pixel[1]);
            out[4 * x + 2] = static_cast<uint8_t>(pixel[bgra ? 0 : 2]);
            // With opaque alpha every pixel gets 255, whatever the texture held.
            out[4 * x + 3] = alpha == PixelAlpha::kept ? static_cast<uint8_t>(pixel[3]) : 255;
        }
    }
    return rgba;
}

}  // namespace qz
