/*
 * Chooses the ratio and canvas size. A usable QZ_DPR below the scale factor shrinks both sides by
 * dpr/scale, so a window 1920 wide at scale 2 with QZ_DPR 1 gives 960. Otherwise the window's
 * values pass through unchanged.
 */
#include "shell/canvas_size.h"

#include <cmath>

#include "base/env.h"
#include "bridge/bridge_value.h"
#include "shell/command_line.h"

namespace qz {

CanvasSize canvas_size_for_window(double scale_factor, uint32_t width, uint32_t height) {
    if (auto text = env_value("QZ_DPR")) {
        if (auto dpr = parse_number(*text); dpr && std::isfinite(*dpr) && *dpr > 0 && *dpr < scale_factor) {
            auto scaled = [&](uint32_t side) { return saturate_u32(std::round(side * *dpr / scale_factor)); };
            return {*dpr, scaled(width), scaled(height)};
        }
    }
    return {scale_factor, width, height};
}

}  // namespace qz
