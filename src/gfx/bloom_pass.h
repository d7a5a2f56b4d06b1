#pragma once
// Bloom as three.js's UnrealBloomPass followed by the engine's colour
// grade, on a frame the scene shader has already tone-mapped and encoded:
// the frame is drawn into the pass's input texture; the pass extracts its
// bright parts at half size, blurs them at five successively halved sizes
// and composites the glow over the frame into the target, graded.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "base/result.h"
#include "gfx/render_targets.h"
#include "gpu/bind_group.h"
#include "gpu/buffer.h"
#include "gpu/format.h"
#include "gpu/pipeline.h"
#include "gpu/texture.h"

namespace qz {

constexpr uint32_t bloom_level_count = 5;
constexpr uint32_t bloom_pass_count = 2 + 2 * bloom_level_count;  // bright, 10 blurs, composite

// The frame's bloom settings, as the header holds them.
struct BloomSettings {
    float strength = 0.0f;
    float radius = 0.0f;
    float threshold = 0.0f;
    float tone_mapping = 0.0f;
    float exposure = 1.0f;  // 0 or below (or NaN) means 1
    std::array<float, 4> grade{};  // contrast (0 = no grade), saturation, vignette, warmth
};

// Header slots 249-255, 64 and 59.
BloomSettings bloom_settings(std::span<const float> head);

struct BloomSizes {
    std::array<uint32_t, 2> bright{};
    std::array<std::array<uint32_t, 2>, bloom_level_count> levels{};
};

// The bright texture at half the input size and the five levels below it,
// each side at least 1.
BloomSizes bloom_sizes(uint32_t width, uint32_t height);

// Level weights 1.0, 0.8, 0.6, 0.4, 0.2, each moved toward 1.2 minus
// itself by the radius.
std::array<float, bloom_level_count> bloom_level_weights(float radius);

// One pass's uniform: three vec4.
using BloomUniform = std::array<float, 12>;

// The uniforms of the 12 passes in order: bright; horizontal and vertical
// blur of levels 0 to 4; composite (whose strength is three.js's: three
// times the setting).
std::array<BloomUniform, bloom_pass_count> bloom_uniforms(const BloomSettings& settings, const BloomSizes& sizes);

class BloomPass {
public:
    // Compiles the programs and makes the pipelines, sampler and uniform
    // buffers; the textures come with the first resize.
    static Result<BloomPass> create(gpu::TextureFormat surface_format);

    // Rebuilds the textures and bind groups when the size changed, or none
    // exist yet; otherwise nothing. The input texture has the surface format.
    // False when the GPU could not make them: the frame goes without bloom.
    bool resize(uint32_t width, uint32_t height);
    // The texture the frame draws the scene into; valid after a resize.
    const gpu::TextureView& input_view() const { return input_.view; }
    const BloomSizes& sizes() const { return sizes_; }
    std::array<uint32_t, 2> size() const { return {width_, height_}; }

    // Encodes the 12 passes, compositing into `target`; answers the number
    // of draw calls (12), or 0 before the first resize.
    uint32_t encode(const gpu::TextureView& target, const BloomSettings& settings);

private:
    BloomPass() = default;
    bool has_textures() const;

    gpu::Sampler sampler_;
    gpu::RenderPipeline bright_pipeline_;
    gpu::RenderPipeline blur_pipeline_;
    gpu::RenderPipeline composite_pipeline_;
    std::array<gpu::Buffer, bloom_pass_count> uniforms_;

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool built_ = false;  // the textures were made (or refused) for that size
    gpu::TextureFormat surface_format_ = gpu::TextureFormat::Rgba8Unorm;
    BloomSizes sizes_;
    RenderTexture input_;
    RenderTexture bright_;
    std::array<RenderTexture, bloom_level_count> level_a_;
    std::array<RenderTexture, bloom_level_count> level_b_;
    // In pass order, as the uniforms.
    std::array<gpu::BindGroup, bloom_pass_count> bind_groups_;
};

}  // namespace qz
