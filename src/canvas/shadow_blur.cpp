/*
 * The box blur runs a pass along rows into a temporary buffer, then one down columns back into the
 * pixmap. Each pass keeps a running sum over a window of 2 × radius + 1 bytes for each channel,
 * and clamped indices repeat the edge pixel.
 */
#include "canvas/shadow_blur.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz {
namespace {

// One running-sum pass along lines of `count` pixels `step` bytes apart;
// `lines` lines, each starting `line_step` bytes after the last.
void blur_pass(const uint8_t* source, uint8_t* target, size_t lines, size_t line_step, size_t count, size_t step,
               int radius) {
    const auto last = static_cast<int64_t>(count) - 1;
    const uint32_t window = 2 * static_cast<uint32_t>(radius) + 1;
    auto at = [&](const uint8_t* line, int64_t i, int channel) {
        return uint32_t{line[static_cast<size_t>(std::clamp<int64_t>(i, 0, last)) * step + static_cast<size_t>(channel)]};
    };
    for (size_t line = 0; line < lines; ++line) {
        const uint8_t* in = source + line * line_step;
        uint8_t* out = target + line * line_step;
        for (int channel = 0; channel < 4; ++channel) {
            uint32_t sum = 0;
            // The first window counts clamped indices: with radius 2 it sums pixels 0, 0, 0, 1 and
            // 2.
            for (int k = -radius; k <= radius; ++k) sum += at(in, k, channel);
            for (int64_t i = 0; i <= last; ++i) {
                // The division truncates: a window of 5 with sum 12 writes 2.
                out[static_cast<size_t>(i) * step + static_cast<size_t>(channel)] = static_cast<uint8_t>(sum / window);
                sum += at(in, i + radius + 1, channel);
                sum -= at(in, i - radius, channel);
            }
        }
    }
}

}  // namespace

void box_blur(Pixmap& pixmap, int radius) {
    if (radius < 1 || pixmap.width == 0 || pixmap.height == 0) return;
    const size_t w = pixmap.width, h = pixmap.height;
    std::vector<uint8_t> temporary(pixmap.pixels.size(), 0);
    // Rows into the temporary, then columns back.
    blur_pass(pixmap.pixels.data(), temporary.data(), h, w * 4, w, 4, radius);
    // In the column pass each line is a column, one pixel (4 bytes) after the last, and its pixels
    // lie a row's bytes apart.
    blur_pass(temporary.data(), pixmap.pixels.data(), w, 4, h, w * 4, radius);
}

}  // namespace qz
