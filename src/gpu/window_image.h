#pragma once
// Parts of a frame put straight into the window. When the GL driver draws
// on the CPU (llvmpipe), a swap is a copy of the whole frame into its back
// buffer, drawn by its threads, and from there an image sent to the X
// server; a few changed rectangles can instead be read from the frame
// texture and sent as images themselves, which is all a swap would change.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "gpu/texture.h"

struct SDL_Window;

namespace qz::gpu {

class WindowImage {
public:
    // None unless the window is an X11 window whose visual takes 32-bit
    // pixels as blue, green, red bytes (24-bit true colour), and the
    // current context's renderer draws on the CPU.
    static std::optional<WindowImage> for_window(SDL_Window* window);

    // The areas of `texture` (8-bit RGBA, rows top down, the window's size)
    // into the window at the same places; the rest of the window stays.
    void put(const Texture& texture, std::span<const TextureArea> areas);

private:
    WindowImage(void* display, unsigned long window) : display_(display), window_(window) {}
    void* display_ = nullptr;    // the X connection that the window belongs to
    unsigned long window_ = 0;   // its X window
    std::vector<std::byte> pixels_;  // one area's pixels, kept for the next
};

}  // namespace qz::gpu
