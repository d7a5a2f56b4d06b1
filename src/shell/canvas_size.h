#pragma once
// The canvas size and pixel ratio that scripts see for a window.

#include <cstdint>

namespace qz {

struct CanvasSize {
    double ratio = 1.0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Scale factor s and the window's inner size in physical pixels. QZ_DPR,
// when it parses as a finite number above 0 and below s, lowers the ratio
// and the canvas with it.
CanvasSize canvas_size_for_window(double scale_factor, uint32_t width, uint32_t height);

}  // namespace qz
