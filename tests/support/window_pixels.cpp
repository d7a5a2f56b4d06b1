/*
 * Reads back what a window shows as RGBA bytes. It asks SDL for the window's X11 display and
 * window id, then fetches a ZPixmap image of the whole window from the X server. Only images of
 * 32-bit, least-significant-byte-first pixels are converted. Other layouts, non-X11 windows and
 * any failed call give an empty vector.
 */
#include "support/window_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qz::test {

std::vector<uint8_t> window_pixels(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return {};
    Display* display = info.info.x11.display;
    // XSync waits until the server has handled every request sent on this connection, so drawing
    // already requested shows in the image.
    XSync(display, False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return {};
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<uint8_t> rgba;
    // 32-bit pixels, blue first.
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
        rgba.resize(static_cast<size_t>(image->width) * image->height * 4);
        uint8_t* out = rgba.data();
        for (int y = 0; y < image->height; ++y) {
            // Rows may be padded, so each row starts at y times bytes_per_line rather than y times
            // width times 4.
            const auto* row = reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
            for (int x = 0; x < image->width; ++x, out += 4) {
                // Bytes 2, 1 and 0 of each pixel become red, green and blue, and alpha is always
                // written as 255.
                out[0] = row[4 * x + 2];
                out[1] = row[4 * x + 1];
                out[2] = row[4 * x];
                out[3] = 255;
            }
        }
    }
    XDestroyImage(image);
    return rgba;
}

}  // namespace qz::test
