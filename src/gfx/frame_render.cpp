// One frame: for now the scene target cleared to the background colour,
// a pending screenshot, then presentation (or, off screen, a wait for the
// GPU).

#include <chrono>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>

#include "gfx/renderer.h"
#include "gfx/screenshot.h"
#include "gpu/render_pass.h"

namespace qz {



bool Renderer::render_frame(std::span<const float> head, std::span<const float> draws, std::span<const float> layers,
                            std::span<const float> lamps, float pixel_ratio) {
    (void)draws;
    (void)layers;
    (void)lamps;
    (void)pixel_ratio;
    ++frame_counter;

    const gpu::Texture* frame_texture = nullptr;
    if (offscreen_target_) {
        acquire_ms = 0.0;
        frame_texture = &offscreen_target_->texture;
    } else {
        auto start = std::chrono::steady_clock::now();
        frame_texture = surface_.current_texture();
        acquire_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (frame_texture == nullptr) return false;
    }
    gpu::TextureView frame_view = frame_texture->view();
    uint32_t frame_draw_calls = 0;

    std::array<double, 4> clear = encoded_clear_colour(head);
    gpu::TextureView main_target = low_res_target_ ? low_res_target_->target.view : frame_view;
    {
        gpu::RenderPassDesc desc;
        desc.label = "main";
        desc.color = gpu::ColorAttachment{colour_target_.view, main_target, gpu::LoadOp::clear,
                                          gpu::StoreOp::discard, clear};
        desc.depth = gpu::DepthAttachment{depth_target_.view, gpu::LoadOp::clear, gpu::StoreOp::discard, 1.0f};
        gpu::RenderPass pass(desc);
        pass.end();
        frame_draw_calls += pass.draw_calls();
    }
    if (low_res_target_) {
        // Until the upscale pass draws "lo" into the frame, the frame gets
        // the same clear, which is what the upscale of a cleared target gives.
        gpu::RenderPassDesc desc;
        desc.label = "upscale";
        desc.color = gpu::ColorAttachment{frame_view, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store, clear};
        gpu::RenderPass pass(desc);
    }

    device_->submit();
    // A pending screenshot: the frame as the window receives it, read back
    // before it is presented (the read waits for the GPU).
    if (screenshot_request) {
        std::string path = std::move(*screenshot_request);
        screenshot_request.reset();
        last_frame_texture_ = frame_texture;
        write_screenshot(path);
    }
    if (offscreen_target_) {
        device_->poll(true);
    } else {
        surface_.present();
        device_->poll(false);
    }
    last_frame_texture_ = frame_texture;
    draw_calls = frame_draw_calls;
    return true;
}

void Renderer::write_screenshot(const std::string& path) const {
    FramePixels pixels = read_frame_pixels();
    auto written = write_png_file(path, pixels.rgba, pixels.width, pixels.height);
    if (!written) {
        // The request is consumed all the same, so a screenshot run still ends.
        std::cerr << "снимок: " << path << ": " << written.error() << std::endl;
        return;
    }
    std::cout << screenshot_line(path, pixels.width, pixels.height) << std::endl;
}

FramePixels Renderer::read_frame_pixels() const {
    FramePixels pixels;
    if (last_frame_texture_ == nullptr) return pixels;
    const gpu::Texture& texture = *last_frame_texture_;
    if (gpu::bytes_per_texel(texture.format()) != 4) return pixels;
    // One allocation, converted in place: fresh pages cost more here than
    // the copy itself.
    pixels.rgba.resize(static_cast<size_t>(texture.width()) * texture.height() * 4);
    if (!gpu::read_texture(texture, std::as_writable_bytes(std::span<uint8_t>(pixels.rgba)))) return {};
    bool bgra =
        texture.format() == gpu::TextureFormat::Bgra8Unorm || texture.format() == gpu::TextureFormat::Bgra8UnormSrgb;
    for (size_t i = 0; i < pixels.rgba.size(); i += 4) {
        if (bgra) std::swap(pixels.rgba[i], pixels.rgba[i + 2]);
        pixels.rgba[i + 3] = 255;
    }
    pixels.width = texture.width();
    pixels.height = texture.height();
    return pixels;
}

}  // namespace qz
