#pragma once
// What a window shows, read back from the X server.

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace qz::test {

// The window's pixels as RGBA rows top to bottom (alpha 255), read on the
// window's own X connection after everything sent on it; empty unless it
// is an X11 window of 32-bit pixels.
std::vector<uint8_t> window_pixels(SDL_Window* window);

}  // namespace qz::test
