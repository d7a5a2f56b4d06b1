/*
 * Decides whether a window can take frame areas as X images, and sends them. for_window runs a
 * chain of checks and gives none at the first that fails: the SDL window is X11, the GL renderer
 * draws on the CPU, and the server and the window's visual use 32-bit little-endian pixels with
 * the masks below. put reads each area from the texture as blue, green, red, alpha bytes into one
 * reused buffer, wraps it in an XImage and puts it at the same position.
 */
#include "gpu/window_image.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/gl.h>

#include <cstring>
#include <string_view>

namespace qz::gpu {

namespace {

// The channel masks of the only visual for_window accepts; the images put sends declare the same
// masks.
constexpr unsigned long red_mask = 0xff0000, green_mask = 0x00ff00, blue_mask = 0x0000ff;

// The renderers that draw on the CPU, whose frames a read costs no more
// than a copy.
bool renders_on_cpu() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // A null renderer string counts as not drawing on the CPU.
    if (name == nullptr) return false;
    const std::string_view renderer(name);
    return renderer.find("llvmpipe") != std::string_view::npos || renderer.find("softpipe") != std::string_view::npos;
}

// Whether depth-24 images are 32 bits a pixel, little-endian: the bytes
// blue, green, red and one unused.
bool takes_bgrx_pixels(Display* display) {
    if (ImageByteOrder(display) != LSBFirst) return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    if (formats == nullptr) return false;
    bool found = false;
    // Any one depth-24 format with 32 bits a pixel is enough.
    for (int i = 0; i < count; ++i) found = found || (formats[i].depth == 24 && formats[i].bits_per_pixel == 32);
    XFree(formats);
    return found;
}

}  // namespace

std::optional<WindowImage> WindowImage::for_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    Display* display = info.info.x11.display;
    const Window x_window = info.info.x11.window;
    if (display == nullptr || x_window == 0 || !renders_on_cpu() || !takes_bgrx_pixels(display)) return std::nullopt;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, x_window, &attributes) == 0 || attributes.depth != 24) return std::nullopt;
    const Visual* visual = attributes.visual;
    // True or direct colour: either way the window takes the pixel values a
    // swap would write.
    const bool colour = visual != nullptr && (visual->c_class == TrueColor || visual->c_class == DirectColor);
    // With red in the high byte of a little-endian 32-bit pixel, the blue, green, red, alpha bytes
    // that put reads fill blue, green and red in order, and alpha lands in the unused top byte.
    if (!colour || visual->red_mask != red_mask ||
        visual->green_mask != green_mask || visual->blue_mask != blue_mask)
        return std::nullopt;
    return WindowImage(display, x_window);
}

void WindowImage::put(const Texture& texture, std::span<const TextureArea> areas) {
    auto* display = static_cast<Display*>(display_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    for (const TextureArea& area : areas) {
        if (area.width == 0 || area.height == 0) continue;
        // Four bytes a texel, tightly packed, as the pack state set above requires.
        const size_t bytes = size_t{area.width} * area.height * 4;
        pixels_.resize(bytes);
        // Waits for the frame's drawing, which is done on this machine's CPU.
        glGetTextureSubImage(texture.name(), 0, static_cast<GLint>(area.x), static_cast<GLint>(area.y), 0,
                             static_cast<GLsizei>(area.width), static_cast<GLsizei>(area.height), 1, GL_BGRA,
                             GL_UNSIGNED_BYTE, static_cast<GLsizei>(bytes), pixels_.data());
        XImage image;
        // Zeroed first so every field not set here is 0; XInitImage then fills in the image's
        // functions, and an area it rejects is skipped.
        std::memset(&image, 0, sizeof image);
        image.width = static_cast<int>(area.width);
        image.height = static_cast<int>(area.height);
        image.format = ZPixmap;
        image.data = reinterpret_cast<char*>(pixels_.data());
        image.byte_order = LSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = LSBFirst;
        image.bitmap_pad = 32;
        image.depth = 24;
        image.bytes_per_line = static_cast<int>(area.width * 4);
        image.bits_per_pixel = 32;
        image.red_mask = red_mask;
        image.green_mask = green_mask;
        image.blue_mask = blue_mask;
        if (XInitImage(&image) == 0) continue;
        XPutImage(display, static_cast<Window>(window_), DefaultGC(display, DefaultScreen(display)), &image, 0, 0,
                  static_cast<int>(area.x), static_cast<int>(area.y), area.width, area.height);
    }
    // One flush after all areas sends the queued images without waiting for the server.
    XFlush(display);
}

}  // namespace qz::gpu
