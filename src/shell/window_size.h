#pragma once
// The window's inner size in physical pixels and its scale factor.

#include <SDL.h>

#include <cstdint>

namespace qz {

struct DrawableSize {
    double scale = 1;
    uint32_t width = 0;
    uint32_t height = 0;
};

DrawableSize drawable_size(SDL_Window* window);

}  // namespace qz
