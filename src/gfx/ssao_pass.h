#pragma once
// Screen-space ambient occlusion: darkens creases and contact areas of the
// rendered scene from the main pass's depth buffer. Occlusion from 12
// spiral samples at half resolution, a depth-aware 4 × 4 blur, then the
// frame multiplied by the result. Sky and points beyond 80 m are left as
// they are.

#include <array>
#include <cstdint>
#include <span>

#include "base/result.h"
#include "gfx/render_targets.h"
#include "gpu/bind_group.h"
#include "gpu/buffer.h"
#include "gpu/format.h"
#include "gpu/pipeline.h"
#include "gpu/texture.h"

namespace qz {

constexpr float ssao_radius = 0.5f;    // metres
constexpr float ssao_strength = 0.6f;

// The pass's uniform (160 bytes): inverse view-projection, view-projection,
// camera position, and (radius, strength, render width, render height).
using SsaoUniform = std::array<float, 40>;
SsaoUniform ssao_uniform(std::span<const float> head, uint32_t width, uint32_t height);

// The occlusion textures' size for a render size: half, each side at least 1.
std::array<uint32_t, 2> ssao_target_size(uint32_t width, uint32_t height);

class SsaoPass {
public:
    static Result<SsaoPass> create(gpu::TextureFormat surface_format);

    // Rebuilds the occlusion textures and bind groups for the render size
    // and depth buffer when the targets changed, the size differs, or there
    // are none yet; otherwise nothing. False when the GPU could not make
    // them: the frame goes without the pass.
    bool resize(uint32_t width, uint32_t height, const gpu::TextureView& depth, bool targets_changed);
    bool has_targets() const { return target_a_.texture && target_b_.texture; }
    std::array<uint32_t, 2> target_size() const { return {target_a_.texture.width(), target_a_.texture.height()}; }

    // Occlusion into A, blur into B, and B multiplied into `target` (the
    // view the main pass resolved into). Answers the draw calls (3), or 0
    // before the first resize.
    uint32_t encode(std::span<const float> head, const gpu::TextureView& target);

private:
    SsaoPass() = default;

    gpu::Sampler sampler_;
    gpu::RenderPipeline occlusion_pipeline_;
    gpu::RenderPipeline blur_pipeline_;
    gpu::RenderPipeline composite_pipeline_;
    gpu::Buffer uniform_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool built_ = false;  // the textures were made (or refused) for that size
    RenderTexture target_a_;
    RenderTexture target_b_;
    std::array<gpu::BindGroup, 3> bind_groups_;
};

}  // namespace qz
