// The renderer's scene targets at the render size, and the render scale.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "gfx/binding_points.h"
#include "gfx/renderer.h"

namespace qz {

// Colour targets are render attachments only; Depth32Float also gets texture binding, so it can be
// bound as a texture too.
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
        // Works in double so large sides keep their precision: 1920 × 0.85 gives 1632, and 1080 ×
        // 0.85 gives 918.
        double scaled = std::round(static_cast<double>(size) * static_cast<double>(scale));
        // NaN and non-positive results fail this test and give 1.
        if (!(scaled > 0.0)) return 1;
        // Saturates before the cast, since converting a double beyond the uint32 range is
        // undefined.
        if (scaled >= 4294967295.0) return UINT32_MAX;
        return std::max<uint32_t>(static_cast<uint32_t>(scaled), 1);
    };
    return {side(width), side(height)};
}

// The surface takes the new window size first, because resize_targets reads the size back from the
// surface config.
void Renderer::resize(uint32_t width, uint32_t height) {
    gpu::SurfaceConfig config = surface_.config();
    config.width = width;
    config.height = height;
    surface_.configure(config);
    resize_targets();
}

std::vector<SceneTargetChoice> scene_target_choices(float render_scale) {
    std::vector<SceneTargetChoice> choices;
    // Each scale is tried with the full sample count, then with fewer_scene_samples.
    auto add_scale = [&](float scale) {
        for (uint32_t samples : {scene_sample_count, fewer_scene_samples}) choices.push_back({scale, samples});
    };
    add_scale(render_scale);
    // The 0.01 margin keeps the asked scale from appearing twice: at 0.7 the scales are 0.7, 0.55
    // and 0.4; at 1.0 there are ten choices.
    for (float scale : lower_scene_scales)
        if (scale < render_scale - 0.01f) add_scale(scale);
    return choices;
}

std::optional<LowResTarget> Renderer::make_low_res_target(uint32_t width, uint32_t height) {
    LowResTarget low;
    low.target = create_labelled_texture(width, height, surface_format_,
                                         gpu::texture_binding | gpu::texture_render_attachment, "lo");
    if (!low.target.texture) return std::nullopt;
    // Binds the view with the ui sampler and lo_buffer's full-window rectangle.
    low.bind_group.texture(ui_texture_unit, low.target.view, &ui_sampler_).uniform(ui_uniform_binding, lo_buffer_);
    return low;
}

void Renderer::resize_targets() {
    auto size = render_size_for_scale(surface_.config().width, surface_.config().height, render_scale_);
    render_width_ = size[0];
    render_height_ = size[1];
    // The multisampled targets are made again when a frame next needs them.
    depth_target_ = {};
    colour_target_ = {};
    // A new size starts again from the full sample count and earns another try after an earlier
    // refusal.
    scene_samples_ = scene_sample_count;
    scene_targets_refused_ = false;
    targets_changed = true;
    ++scene_changes_;
    low_res_target_.reset();
    // Below full scale a lo target is prepared at once; at full scale it stays empty.
    if (render_scale_ < 0.999f) low_res_target_ = make_low_res_target(render_width_, render_height_);
}

bool Renderer::make_scene_targets() {
    if (depth_target_.texture && colour_target_.texture) return true;
    // After every choice has failed, no frame retries until resize_targets clears this flag.
    if (scene_targets_refused_) return false;
    // The GPU's refusals are answered here, with one line for them all.
    device_->push_error_scope(gpu::GpuErrorKind::out_of_memory);
    const uint32_t width = surface_.config().width;
    const uint32_t height = surface_.config().height;
    const std::vector<SceneTargetChoice> choices = scene_target_choices(render_scale_);
    const SceneTargetChoice* made = nullptr;
    for (const SceneTargetChoice& choice : choices) {
        const auto size = render_size_for_scale(width, height, choice.scale);
        RenderTexture colour = create_render_texture(size[0], size[1], surface_format_, choice.samples);
        if (!colour.texture) continue;
        RenderTexture depth = create_render_texture(size[0], size[1], gpu::TextureFormat::Depth32Float, choice.samples);
        if (!depth.texture) continue;
        // Below full scale the scene is resolved into "lo" and upscaled.
        std::optional<LowResTarget> low;
        if (choice.scale < 0.999f) {
            // A lo target of the right size is reused rather than made again.
            const bool kept = low_res_target_ && low_res_target_->target.texture.width() == size[0] &&
                              low_res_target_->target.texture.height() == size[1];
            low = kept ? std::move(low_res_target_) : make_low_res_target(size[0], size[1]);
            if (!low) continue;
        }
        colour_target_ = std::move(colour);
        depth_target_ = std::move(depth);
        // At full scale low is empty, so any earlier lo target is dropped.
        low_res_target_ = std::move(low);
        // The render size follows the choice taken, which can be smaller than render_scale_ asks
        // for.
        render_width_ = size[0];
        render_height_ = size[1];
        scene_samples_ = choice.samples;
        made = &choice;
        break;
    }
    (void)device_->pop_error_scope();

    const auto wanted = render_size_for_scale(width, height, render_scale_);
    char line[160];
    if (made == nullptr) {
        scene_targets_refused_ = true;
        std::snprintf(line, sizeof line, "видеокарта: нет памяти на цели сцены %u×%u ×%u, сцена не рисуется",
                      wanted[0], wanted[1], scene_sample_count);
        std::cerr << line << std::endl;
        return false;
    }
    // A later choice was taken: the line reports the asked and the made sizes and sample counts,
    // and the scene is still drawn.
    if (made != &choices.front()) {
        std::snprintf(line, sizeof line, "видеокарта: нет памяти на цели сцены %u×%u ×%u, сцена рисуется в %u×%u ×%u",
                      wanted[0], wanted[1], scene_sample_count, render_width_, render_height_, scene_samples_);
        std::cerr << line << std::endl;
    }
    return true;
}

void Renderer::set_render_scale(float scale) {
    if (std::isnan(scale)) return;  // no scale to move to
    // Scales are kept between 0.4 and 1: 1.5 becomes 1.0 and 0.2 becomes 0.4.
    float clamped = std::clamp(scale, 0.4f, 1.0f);
    // Changes of 0.01 or less leave the targets untouched.
    if (std::fabs(clamped - render_scale_) > 0.01f) {
        render_scale_ = clamped;
        resize_targets();
    }
}

}  // namespace qz
