/*
 * Sizes come from SDL; the scale is physical over logical width, so 1600 over 800 gives 2. A zero
 * width gives 1, and negative sizes clamp to 0.
 */
#include "shell/window_size.h"

#include <algorithm>

namespace qz {

DrawableSize drawable_size(SDL_Window* window) {
    int logical_w = 0, logical_h = 0, physical_w = 0, physical_h = 0;
    SDL_GetWindowSize(window, &logical_w, &logical_h);
    SDL_GL_GetDrawableSize(window, &physical_w, &physical_h);
    const double scale = logical_w > 0 ? static_cast<double>(physical_w) / logical_w : 1.0;
    return {scale, static_cast<uint32_t>(std::max(physical_w, 0)), static_cast<uint32_t>(std::max(physical_h, 0))};
}

}  // namespace qz
