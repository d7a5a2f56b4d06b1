/*
 * Creates the window's surface, keeps its frame texture and the framebuffer that reads it, and
 * shows frames. configure must run before current_texture or present give anything, since both
 * return early while the texture is empty. A changed size or format makes a new texture and
 * framebuffer, while the same config again only resets the swap interval. present either hands the
 * changed areas to a WindowImage, asked for once and kept, or blits the whole texture flipped into
 * the default framebuffer and swaps.
 */
#include "gpu/surface.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "gpu/gl_name.h"

namespace qz::gpu {

namespace {
void delete_framebuffer(GlName name) { glDeleteFramebuffers(1, &name); }
}  // namespace

Result<Surface> Surface::create(SDL_Window* window) {
    if (window == nullptr) return error("нет окна");
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) return error("окно создано без SDL_WINDOW_OPENGL");
    return Surface(window);
}

std::vector<TextureFormat> Surface::supported_formats() const {
    return {TextureFormat::Rgba8UnormSrgb, TextureFormat::Rgba8Unorm};
}

// SDL reports ints; a negative value is clamped to 0 before the unsigned conversion.
void Surface::drawable_size(SDL_Window* window, uint32_t& width, uint32_t& height) {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    width = static_cast<uint32_t>(std::max(w, 0));
    height = static_cast<uint32_t>(std::max(h, 0));
}

void Surface::configure(const SurfaceConfig& config) {
    SurfaceConfig next = config;
    next.width = std::max<uint32_t>(next.width, 1);
    next.height = std::max<uint32_t>(next.height, 1);
    // The clamped sizes are compared with the old config_ before it is overwritten below:
    // configuring 0×0 after 1×1 of the same format keeps the texture.
    bool same_texture = texture_ && next.width == config_.width && next.height == config_.height &&
                        next.format == config_.format;
    config_ = next;
    if (!same_texture) {
        TextureDesc desc;
        desc.width = next.width;
        desc.height = next.height;
        desc.format = next.format;
        desc.usage = texture_render_attachment | texture_copy_src | texture_binding;
        desc.label = "surface";
        texture_ = Texture(desc);
        GlName name = 0;
        glCreateFramebuffers(1, &name);
        read_framebuffer_ = GlObject(name, delete_framebuffer);
        glNamedFramebufferTexture(name, GL_COLOR_ATTACHMENT0, texture_.name(), 0);
        glNamedFramebufferReadBuffer(name, GL_COLOR_ATTACHMENT0);
    }
    // WebGPU's automatic present modes: vsync when asked for and possible.
    vsync_active_ = SDL_GL_SetSwapInterval(next.vsync ? 1 : 0) == 0 && next.vsync;
}

const Texture* Surface::current_texture() {
    Uint32 flags = SDL_GetWindowFlags(window_);
    if ((flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) return nullptr;
    return texture_ ? &texture_ : nullptr;
}

void Surface::present(std::span<const TextureArea> changed) {
    if (!texture_) return;
    uint32_t width = 0;
    uint32_t height = 0;
    drawable_size(window_, width, height);
    const bool same_size = config_.width == width && config_.height == height;
    // The partial path needs areas to put, a window the texture covers exactly, and no wait for
    // vertical sync. window_image_asked_ makes the probe run at most once, so a window that cannot
    // take images falls back to the blit for good.
    if (!changed.empty() && same_size && !vsync_active_) {
        if (!window_image_asked_) window_image_ = WindowImage::for_window(window_);
        window_image_asked_ = true;
        if (window_image_) {
            window_image_->put(texture_, changed);
            return;
        }
    }
    // Row 0 of the texture is the top; the window's row 0 is its bottom.
    glBlitNamedFramebuffer(read_framebuffer_.name(), 0, 0, 0, static_cast<GLint>(config_.width), static_cast<GLint>(config_.height), 0,
                           static_cast<GLint>(height), static_cast<GLint>(width), 0, GL_COLOR_BUFFER_BIT,
                           config_.width == width && config_.height == height ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
}

}  // namespace qz::gpu
