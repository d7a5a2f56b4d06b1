#pragma once
// The window's presentation surface. Frames are drawn into the surface's
// own colour texture, whose row 0 is the top row like every render target
// of the layer; presenting blits it upside down into the window's default
// framebuffer and swaps. The texture is also what screenshots read.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "gpu/format.h"
#include "gpu/gl_name.h"
#include "gpu/texture.h"
#include "gpu/window_image.h"

struct SDL_Window;

namespace qz::gpu {

struct SurfaceConfig {
    TextureFormat format = TextureFormat::Rgba8Unorm;
    uint32_t width = 1;
    uint32_t height = 1;
    bool vsync = true;
};

class Surface {
public:
    // Fails when the window was not made for OpenGL.
    static Result<Surface> create(SDL_Window* window);

    // The formats a frame texture can have. The window's framebuffer is
    // 8-bit RGBA with sRGB encoding reported; its linear twin is offered
    // beside it.
    std::vector<TextureFormat> supported_formats() const;

    // Sets size, format and swap interval; 0 sizes count as 1. A swap
    // interval the driver refuses (Xvfb) leaves vsync unavailable, which is
    // not an error.
    void configure(const SurfaceConfig& config);
    const SurfaceConfig& config() const { return config_; }
    bool vsync_active() const { return vsync_active_; }

    // The frame texture, or none while the window is hidden or minimised.
    const Texture* current_texture();
    // Shows the frame texture in the window. Given the areas that changed
    // since the last present, only those are put into the window when it
    // can take parts of a frame (`WindowImage`) and nothing waits for
    // vertical sync; otherwise the whole frame is swapped in.
    void present(std::span<const TextureArea> changed = {});

    // The window's drawable size in physical pixels.
    static void drawable_size(SDL_Window* window, uint32_t& width, uint32_t& height);

private:
    explicit Surface(SDL_Window* window) : window_(window) {}
    SDL_Window* window_ = nullptr;
    SurfaceConfig config_;
    Texture texture_;
    // The framebuffer that presenting reads the texture through; made with
    // the texture.
    GlObject read_framebuffer_;
    bool vsync_active_ = false;
    // Where parts of a frame go, asked for at the first partial present.
    std::optional<WindowImage> window_image_;
    bool window_image_asked_ = false;
};

}  // namespace qz::gpu
