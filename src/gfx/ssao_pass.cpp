/*
 * Builds the screen-space occlusion pass and draws it in three full-screen steps. `create`
 * compiles three entry points from one shader text into pipelines and makes the sampler and the
 * uniform buffer. `resize` must run before `encode`: it makes the two half-size single-channel
 * textures and one bind group per step, and `encode` draws nothing until they exist. `encode`
 * rewrites the uniform from the frame header, then draws occlusion, blur and composite, with the
 * bind group whose index matches the step.
 */
#include "gfx/ssao_pass.h"

#include <algorithm>
#include <string_view>

#include "gfx/binding_points.h"
#include "gfx/fullscreen_pass.h"
#include "gfx/scene_arrays.h"
#include "qz_shaders.h"

namespace qz {

namespace {

RenderTexture occlusion_texture(std::array<uint32_t, 2> size) {
    return create_labelled_texture(size[0], size[1], gpu::TextureFormat::R8Unorm,
                                   gpu::texture_binding | gpu::texture_render_attachment, "ao");
}

}  // namespace

// Floats 0..15 hold the inverse view-projection, 16..31 the view-projection, and 32..34 the
// camera. Float 35 stays 0 from the value-initialisation, so the four scalars start at float 36,
// which is byte 144.
SsaoUniform ssao_uniform(std::span<const float> head, uint32_t width, uint32_t height) {
    SsaoUniform values{};
    for (size_t i = 0; i < 16; ++i) {
        values[i] = header_value(head, header_slot::inv_vp + i);
        values[16 + i] = header_value(head, header_slot::view_proj + i);
    }
    for (size_t k = 0; k < 3; ++k) values[32 + k] = header_value(head, header_slot::cam + k);
    values[36] = ssao_radius;
    values[37] = ssao_strength;
    values[38] = static_cast<float>(width);
    values[39] = static_cast<float>(height);
    return values;
}

// For example, 1280 × 720 gives 640 × 360, and a side of 1 halves to 0 and is raised to 1.
std::array<uint32_t, 2> ssao_target_size(uint32_t width, uint32_t height) {
    return {std::max<uint32_t>(1, width / 2), std::max<uint32_t>(1, height / 2)};
}

Result<SsaoPass> SsaoPass::create(gpu::TextureFormat surface_format) {
    const std::array<std::string_view, 1> texts{shaders::ao_frag_glsl};
    // `programs` follows this order, so index 0 is occlusion, 1 is blur and 2 is composite.
    const std::array<std::string_view, 3> entries{"AO_OCCLUSION", "AO_BLUR", "AO_COMPOSITE"};
    auto programs = fullscreen_programs(texts, entries, "ao");
    if (!programs) return Error{programs.error()};

    SsaoPass pass;
    gpu::SamplerDesc sampler;
    sampler.mag_filter = gpu::FilterMode::linear;
    sampler.min_filter = gpu::FilterMode::linear;
    pass.sampler_ = gpu::Sampler(sampler);
    // The occlusion and blur pipelines draw into R8Unorm without blending, which matches the
    // format of `occlusion_texture`.
    pass.occlusion_pipeline_ = fullscreen_pipeline(programs->at(0), gpu::TextureFormat::R8Unorm, std::nullopt, "ao");
    pass.blur_pipeline_ = fullscreen_pipeline(programs->at(1), gpu::TextureFormat::R8Unorm, std::nullopt, "ao");
    // The frame's colour times the result; its alpha stays.
    gpu::BlendState multiply;
    // The blend gives frame × result. For example, a frame red of 0.8 with an occlusion of 0.5
    // becomes 0.4.
    multiply.color = {gpu::BlendFactor::zero, gpu::BlendFactor::src, gpu::BlendOperation::add};
    multiply.alpha = {gpu::BlendFactor::zero, gpu::BlendFactor::one, gpu::BlendOperation::add};
    pass.composite_pipeline_ = fullscreen_pipeline(programs->at(2), surface_format, multiply, "ao");
    // The buffer is sized to `SsaoUniform` (160 bytes), and `encode` fills all of it from offset
    // 0.
    pass.uniform_ = gpu::Buffer({sizeof(SsaoUniform), gpu::buffer_uniform | gpu::buffer_copy_dst, "ao"});
    return pass;
}

bool SsaoPass::resize(uint32_t width, uint32_t height, const gpu::TextureView& depth, bool targets_changed) {
    // Textures the GPU refused at this size are not asked for again.
    if (!targets_changed && built_ && width == width_ && height == height_) return has_targets();
    // `built_` is set before the textures are made, so a refused size still counts as tried.
    built_ = true;
    width_ = width;
    height_ = height;
    target_a_ = occlusion_texture(ssao_target_size(width, height));
    target_b_ = occlusion_texture(ssao_target_size(width, height));
    // A pass never samples the texture it draws into: occlusion reads B
    // (unused), the blur reads A, the composite reads B.
    const std::array<const RenderTexture*, 3> sampled{&target_b_, &target_a_, &target_b_};
    for (size_t i = 0; i < bind_groups_.size(); ++i) {
        // The group is reset first because `texture` and `uniform` append entries, so without the
        // reset each resize would add to the old bindings.
        bind_groups_[i] = gpu::BindGroup();
        bind_groups_[i]
            .texture(ao_depth_unit, depth, nullptr)
            .uniform(pass_uniform_binding, uniform_)
            .texture(ao_texture_unit, sampled[i]->view, &sampler_);
    }
    return has_targets();
}

uint32_t SsaoPass::encode(std::span<const float> head, const gpu::TextureView& target) {
    // With no textures, either before the first resize or after a refused one, nothing is written
    // or drawn.
    if (!has_targets()) return 0;
    const SsaoUniform values = ssao_uniform(head, width_, height_);
    uniform_.write(0, std::span<const float>(values));

    struct Step {
        const gpu::TextureView& view;
        const gpu::RenderPipeline& pipeline;
        gpu::LoadOp load;
    };
    // The first two steps clear to white, so any texel the shader leaves counts as no occlusion.
    // The composite loads the frame, because it blends into it.
    const std::array<Step, 3> steps{Step{target_a_.view, occlusion_pipeline_, gpu::LoadOp::clear},
                                    Step{target_b_.view, blur_pipeline_, gpu::LoadOp::clear},
                                    Step{target, composite_pipeline_, gpu::LoadOp::load}};
    uint32_t calls = 0;
    for (size_t i = 0; i < steps.size(); ++i)
        calls += draw_fullscreen("ao", steps[i].view, steps[i].load, {1.0, 1.0, 1.0, 1.0}, steps[i].pipeline,
                                 bind_groups_[i]);
    return calls;
}

}  // namespace qz
