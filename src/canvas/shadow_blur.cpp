#include "canvas/shadow_blur.h"

#include <algorithm>
#include <vector>

namespace qz {
namespace {

// One pass along lines of `count` pixels that lie `step` bytes apart; lines
// start `line_step` bytes apart. A running sum per channel: one pixel
// enters and one leaves the window per step.
void blur_lines(const uint8_t* source, uint8_t* target, uint32_t lines, uint32_t count, size_t line_step,
                size_t step, uint32_t radius) {
    const int64_t last = int64_t{count} - 1;
    const int64_t r = radius;
    const uint64_t window = 2 * uint64_t{radius} + 1;
    const auto at = [&](const uint8_t* line, int64_t i) {
        return line + static_cast<size_t>(std::clamp<int64_t>(i, 0, last)) * step;
    };
    for (uint32_t l = 0; l < lines; ++l) {
        const uint8_t* in = source + l * line_step;
        uint8_t* out = target + l * line_step;
        for (size_t c = 0; c < 4; ++c) {
            // The first window: the first pixel r + 1 times, then the next r,
            // the last pixel standing in for those beyond the end.
            uint64_t sum = uint64_t{in[c]} * static_cast<uint64_t>(r + 1);
            for (int64_t k = 1; k <= std::min(r, last); ++k) sum += at(in, k)[c];
            if (r > last) sum += uint64_t{at(in, last)[c]} * static_cast<uint64_t>(r - last);
            for (int64_t i = 0; i <= last; ++i) {
                out[static_cast<size_t>(i) * step + c] = static_cast<uint8_t>(sum / window);
                sum += at(in, i + r + 1)[c];
                sum -= at(in, i - r)[c];
            }
        }
    }
}

}  // namespace

void box_blur(Pixmap& pixmap, uint32_t radius) {
    if (radius == 0 || pixmap.width == 0 || pixmap.height == 0) return;
    std::vector<uint8_t> temporary(pixmap.pixels.size(), 0);
    const size_t row = size_t{pixmap.width} * 4;
    blur_lines(pixmap.pixels.data(), temporary.data(), pixmap.height, pixmap.width, row, 4, radius);
    blur_lines(temporary.data(), pixmap.pixels.data(), pixmap.width, pixmap.height, 4, row, radius);
}

}  // namespace qz
