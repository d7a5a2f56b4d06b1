/*
 * Turns the frame's header values into per-pass uniforms and runs a chain of twelve fullscreen
 * draws over textures owned by the pass. `create` makes the pipelines, sampler and one uniform
 * buffer per pass. `resize` makes the textures and the bind groups that tie each pass's source,
 * sampler and uniform buffer together. `encode` must follow a successful resize. Each frame,
 * `encode` writes fresh uniforms into those buffers, then draws bright, the ten blurs and the
 * composite in that order, since each pass samples what an earlier one drew.
 */
#include "gfx/bloom_pass.h"

#include <algorithm>
#include <string_view>

#include "gfx/binding_points.h"
#include "gfx/fullscreen_pass.h"
#include "gfx/scene_arrays.h"
#include "qz_shaders.h"

namespace qz {

namespace {

// Third value of each level's horizontal and vertical blur uniform, growing with the level.
constexpr std::array<float, bloom_level_count> kernel_radii{3.0f, 5.0f, 7.0f, 9.0f, 11.0f};
constexpr uint64_t uniform_bytes = sizeof(BloomUniform);
// three.js's bloom composite (the release the player ships) scales the
// glow by 3, "for backwards compatibility with previous alpha-based
// intensity"; without it the glow is a third of the browser's.
constexpr float three_bloom_gain = 3.0f;

// Both sampled and drawn into, since each texture is one pass's target and a later pass's source.
RenderTexture bloom_texture(std::array<uint32_t, 2> size, gpu::TextureFormat format) {
    return create_labelled_texture(size[0], size[1], format, gpu::texture_binding | gpu::texture_render_attachment,
                                   "bloom");
}

}  // namespace

BloomSettings bloom_settings(std::span<const float> head) {
    BloomSettings settings;
    settings.strength = header_value(head, header_slot::bloom_strength);
    settings.radius = header_value(head, header_slot::bloom_radius);
    settings.threshold = header_value(head, header_slot::bloom_threshold);
    settings.tone_mapping = header_value(head, header_slot::tone_mapping);
    settings.exposure = header_value(head, header_slot::exposure);
    // The four grade values sit in consecutive slots starting at `header_slot::grade`.
    for (size_t k = 0; k < 4; ++k) settings.grade[k] = header_value(head, header_slot::grade + k);
    return settings;
}

BloomSizes bloom_sizes(uint32_t width, uint32_t height) {
    BloomSizes sizes;
    // Halving rounds down and is clamped to 1, so a 1-pixel-wide frame still gets 1-wide textures.
    sizes.bright = {std::max<uint32_t>(1, width / 2), std::max<uint32_t>(1, height / 2)};
    // Level 0 has the bright size (shift 0). For 1920×1080: bright 960×540, levels 960×540,
    // 480×270, 240×135, 120×67, 60×33.
    for (uint32_t i = 0; i < bloom_level_count; ++i)
        sizes.levels[i] = {std::max<uint32_t>(1, sizes.bright[0] >> i), std::max<uint32_t>(1, sizes.bright[1] >> i)};
    return sizes;
}

std::array<float, bloom_level_count> bloom_level_weights(float radius) {
    std::array<float, bloom_level_count> weights{};
    for (uint32_t i = 0; i < bloom_level_count; ++i) {
        const float base = 1.0f - 0.2f * static_cast<float>(i);
        // Radius 0 keeps the base, and radius 1 gives 1.2 − base (0.2 up to 1.0). At radius 0.5
        // every weight is 0.6, e.g. level 1: 0.8 + 0.5 × (1.2 − 1.6).
        weights[i] = base + radius * (1.2f - 2.0f * base);
    }
    return weights;
}

std::array<BloomUniform, bloom_pass_count> bloom_uniforms(const BloomSettings& settings, const BloomSizes& sizes) {
    std::array<BloomUniform, bloom_pass_count> uniforms{};
    // A comparison rather than a check for 0, so NaN exposure also becomes 1.
    const float exposure = settings.exposure > 0.0f ? settings.exposure : 1.0f;
    uniforms[0] = {settings.threshold, settings.tone_mapping, exposure, 0.0f};
    for (uint32_t i = 0; i < bloom_level_count; ++i) {
        const auto [width, height] = sizes.levels[i];
        // Horizontal blur steps one texel of its level's width; the vertical pass below steps one
        // texel of height.
        uniforms[2 * i + 1] = {1.0f / static_cast<float>(width), 0.0f, kernel_radii[i], 0.0f};
        uniforms[2 * i + 2] = {0.0f, 1.0f / static_cast<float>(height), kernel_radii[i], 0.0f};
    }
    const std::array<float, bloom_level_count> w = bloom_level_weights(settings.radius);
    const auto& g = settings.grade;
    // Laid out as three vec4: gain, level 4 weight, tone mapping, exposure; weights 0–3; the four
    // grade values.
    uniforms[bloom_pass_count - 1] = {three_bloom_gain * settings.strength,
                                      w[4],
                                      settings.tone_mapping,
                                      exposure,
                                      w[0],
                                      w[1],
                                      w[2],
                                      w[3],
                                      g[0],
                                      g[1],
                                      g[2],
                                      g[3]};
    return uniforms;
}

Result<BloomPass> BloomPass::create(gpu::TextureFormat surface_format) {
    const std::array<std::string_view, 2> texts{shaders::colour_glsl, shaders::bloom_frag_glsl};
    const std::array<std::string_view, 3> entries{"BLOOM_BRIGHT", "BLOOM_BLUR", "BLOOM_COMPOSITE"};
    // Programs come back in the order of `entries`: bright, blur, composite.
    auto programs = fullscreen_programs(texts, entries, "bloom");
    if (!programs) return Error{programs.error()};

    BloomPass pass;
    pass.surface_format_ = surface_format;
    gpu::SamplerDesc sampler;
    sampler.mag_filter = gpu::FilterMode::linear;
    sampler.min_filter = gpu::FilterMode::linear;
    sampler.mipmap_filter = gpu::FilterMode::nearest;
    pass.sampler_ = gpu::Sampler(sampler);
    // Bright and blur targets are half-float; only the composite writes the surface format.
    const gpu::TextureFormat levels = gpu::TextureFormat::Rgba16Float;
    pass.bright_pipeline_ = fullscreen_pipeline(programs->at(0), levels, std::nullopt, "bloom");
    pass.blur_pipeline_ = fullscreen_pipeline(programs->at(1), levels, std::nullopt, "bloom");
    pass.composite_pipeline_ = fullscreen_pipeline(programs->at(2), surface_format, std::nullopt, "bloom");
    for (gpu::Buffer& buffer : pass.uniforms_)
        buffer = gpu::Buffer({uniform_bytes, gpu::buffer_uniform | gpu::buffer_copy_dst, "bloom"});
    return pass;
}

bool BloomPass::has_textures() const {
    if (!input_.texture || !bright_.texture) return false;
    for (uint32_t i = 0; i < bloom_level_count; ++i)
        if (!level_a_[i].texture || !level_b_[i].texture) return false;
    return true;
}

bool BloomPass::resize(uint32_t width, uint32_t height) {
    // Textures the GPU refused at this size are not asked for again.
    if (built_ && width == width_ && height == height_) return has_textures();
    // Set even if texture creation fails below, so an unchanged size returns false without
    // retrying.
    built_ = true;
    width_ = width;
    height_ = height;
    sizes_ = bloom_sizes(width, height);
    // The input keeps the full frame size, at least 1×1, and the surface format the frame draws
    // in.
    input_ = bloom_texture({std::max<uint32_t>(width, 1), std::max<uint32_t>(height, 1)}, surface_format_);
    bright_ = bloom_texture(sizes_.bright, gpu::TextureFormat::Rgba16Float);
    for (uint32_t i = 0; i < bloom_level_count; ++i) {
        level_a_[i] = bloom_texture(sizes_.levels[i], gpu::TextureFormat::Rgba16Float);
        level_b_[i] = bloom_texture(sizes_.levels[i], gpu::TextureFormat::Rgba16Float);
    }

    // Resetting drops the bindings to the textures just replaced.
    bind_groups_ = {};
    bind_groups_[0].texture(bloom_source_unit, input_.view, &sampler_).uniform(pass_uniform_binding, uniforms_[0]);
    for (uint32_t i = 0; i < bloom_level_count; ++i) {
        // Level 0's horizontal blur reads the bright texture. Each later level reads the previous
        // level's finished vertical blur at twice its size, so the linear sampler halves it.
        const gpu::TextureView& source = i == 0 ? bright_.view : level_b_[i - 1].view;
        bind_groups_[2 * i + 1]
            .texture(bloom_source_unit, source, &sampler_)
            .uniform(pass_uniform_binding, uniforms_[2 * i + 1]);
        bind_groups_[2 * i + 2]
            .texture(bloom_source_unit, level_a_[i].view, &sampler_)
            .uniform(pass_uniform_binding, uniforms_[2 * i + 2]);
    }
    gpu::BindGroup& composite = bind_groups_[bloom_pass_count - 1];
    // The composite reads every level's final (B) texture on consecutive units and the unblurred
    // frame on its own unit.
    for (uint32_t i = 0; i < bloom_level_count; ++i) composite.texture(bloom_level_unit + i, level_b_[i].view, &sampler_);
    composite.texture(bloom_frame_unit, input_.view, &sampler_)
        .uniform(pass_uniform_binding, uniforms_[bloom_pass_count - 1]);
    return has_textures();
}

uint32_t BloomPass::encode(const gpu::TextureView& target, const BloomSettings& settings) {
    // No textures means no resize yet or a refused one; nothing is drawn.
    if (!has_textures()) return 0;
    const std::array<BloomUniform, bloom_pass_count> values = bloom_uniforms(settings, sizes_);
    // Rewritten every encode because settings may change per frame while the bind groups keep
    // pointing at the same buffers.
    for (uint32_t i = 0; i < bloom_pass_count; ++i) uniforms_[i].write(0, std::span<const float>(values[i]));

    // Pass i draws into: the bright texture; level A then B of each level;
    // the target.
    auto pass_target = [&](uint32_t i) -> const gpu::TextureView& {
        if (i == 0) return bright_.view;
        if (i == bloom_pass_count - 1) return target;
        // Odd passes are horizontal into A, even ones vertical into B; e.g. pass 3 writes
        // `level_a_[1]`, pass 4 `level_b_[1]`.
        const uint32_t level = (i - 1) / 2;
        return (i % 2 == 1) ? level_a_[level].view : level_b_[level].view;
    };
    uint32_t calls = 0;
    for (uint32_t i = 0; i < bloom_pass_count; ++i) {
        const gpu::RenderPipeline& pipeline =
            i == 0 ? bright_pipeline_ : (i == bloom_pass_count - 1 ? composite_pipeline_ : blur_pipeline_);
        // Each target is cleared to opaque black, and the pass order matters because later passes
        // sample earlier targets.
        calls += draw_fullscreen("bloom", pass_target(i), gpu::LoadOp::clear, {0.0, 0.0, 0.0, 1.0}, pipeline,
                                 bind_groups_[i]);
    }
    return calls;
}

}  // namespace qz
