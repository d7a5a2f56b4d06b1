// The renderer's scene targets at the render size, and the render scale.

#include <algorithm>
#include <cmath>

#include "gfx/binding_points.h"
#include "gfx/renderer.h"

namespace qz {

RenderTexture create_render_texture(uint32_t width, uint32_t height, gpu::TextureFormat format,
                                    uint32_t sample_count) {
    gpu::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.sample_count = sample_count;
    desc.usage = gpu::texture_render_attachment;
    if (format == gpu::TextureFormat::Depth32Float) desc.usage |= gpu::texture_binding;
    RenderTexture result;
    result.texture = gpu::Texture(desc);
    result.view = result.texture.view();
    return result;
}

RenderTexture create_labelled_texture(uint32_t width, uint32_t height, gpu::TextureFormat format, uint32_t usage,
                                      const char* label) {
    gpu::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.usage = usage;
    desc.label = label;
    RenderTexture result;
    result.texture = gpu::Texture(desc);
    result.view = result.texture.view();
    return result;
}

std::array<uint32_t, 2> render_size_for_scale(uint32_t width, uint32_t height, float scale) {
    auto side = [scale](uint32_t size) -> uint32_t {
        double scaled = std::round(static_cast<double>(size) * static_cast<double>(scale));
        if (!(scaled > 0.0)) return 1;
        if (scaled >= 4294967295.0) return UINT32_MAX;
        return std::max<uint32_t>(static_cast<uint32_t>(scaled), 1);
    };
    return {side(width), side(height)};
}

void Renderer::resize(uint32_t width, uint32_t height) {
    gpu::SurfaceConfig config = surface_.config();
    config.width = width;
    config.height = height;
    surface_.configure(config);
    resize_targets();
}

void Renderer::resize_targets() {
    auto size = render_size_for_scale(surface_.config().width, surface_.config().height, render_scale_);
    render_width_ = size[0];
    render_height_ = size[1];
    depth_target_ = create_render_texture(render_width_, render_height_, gpu::TextureFormat::Depth32Float,
                                          scene_sample_count);
    colour_target_ = create_render_texture(render_width_, render_height_, surface_format_, scene_sample_count);
    targets_changed = true;
    if (render_scale_ < 0.999f) {
        LowResTarget low;
        low.target = create_labelled_texture(render_width_, render_height_, surface_format_,
                                             gpu::texture_binding | gpu::texture_render_attachment, "lo");
        low.bind_group.texture(ui_texture_unit, low.target.view, &ui_sampler_)
            .uniform(ui_uniform_binding, lo_buffer_);
        low_res_target_ = std::move(low);
    } else {
        low_res_target_.reset();
    }
}

void Renderer::set_render_scale(float scale) {
    if (std::isnan(scale)) return;  // no scale to move to
    float clamped = std::clamp(scale, 0.4f, 1.0f);
    if (std::fabs(clamped - render_scale_) > 0.01f) {
        render_scale_ = clamped;
        resize_targets();
    }
}

}  // namespace qz
