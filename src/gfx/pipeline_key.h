/*
 * Turns a draw's flag bits into a pipeline key, a face-cull choice and a sampler key, and turns a
 * pipeline key back into the blend and depth state it stands for. The key holds the blend mode in
 * bits 0–1 and the depth bits 4, 8 and 16, so five bits give 32 keys. scene_blends is indexed by
 * BlendMode.
 */
#pragma once
// The keys that pick one of the 32 scene pipelines and a texture sampler,
// and the table of what each pipeline key means.

#include <array>
#include <cstdint>

#include "gfx/draw_keys.h"
#include "gfx/scene_arrays.h"

namespace qz {

enum class BlendMode : uint8_t { Opaque = 0, Alpha = 1, Additive = 2, Multiply = 3 };

constexpr PipelineKey key_no_depth_write = 4;
constexpr PipelineKey key_depth_always = 8;
constexpr PipelineKey key_depth_bias = 16;

constexpr BlendMode blend_mode_for_flags(uint32_t flags) {
    // Multiply wins over additive, and additive over alpha: ADDITIVE | BLEND gives Additive.
    if ((flags & draw_flag::MULTIPLY) != 0) return BlendMode::Multiply;
    if ((flags & draw_flag::ADDITIVE) != 0) return BlendMode::Additive;
    if ((flags & draw_flag::BLEND) != 0) return BlendMode::Alpha;
    return BlendMode::Opaque;
}

constexpr PipelineKey pipeline_key_for_flags(uint32_t flags) {
    uint32_t key = static_cast<uint32_t>(blend_mode_for_flags(flags));
    // Depth bits are ORed over the blend mode: BLEND | NOZWRITE gives 1 | 4 = 5.
    if ((flags & draw_flag::NOZWRITE) != 0) key |= key_no_depth_write;
    if ((flags & draw_flag::NOZTEST) != 0) key |= key_depth_always;
    if ((flags & draw_flag::ZBIAS) != 0) key |= key_depth_bias;
    return static_cast<PipelineKey>(key);
}

constexpr FaceCull face_cull_for_flags(uint32_t flags) {
    const bool front = (flags & draw_flag::FRONT) != 0;
    const bool back = (flags & draw_flag::BACK) != 0;
    // A draw showing only front faces culls back ones, and the reverse; both flags or neither cull
    // nothing.
    if (front && !back) return FaceCull::back;
    if (back && !front) return FaceCull::front;
    return FaceCull::none;
}

constexpr SamplerKey sampler_key_for_flags(uint32_t flags) {
    uint32_t key = 0;
    // Bit 0 is sRGB, bit 1 nearest filtering, bit 2 clamping: eight sampler keys in all.
    if ((flags & draw_flag::SRGB) != 0) key |= 1;
    if ((flags & draw_flag::NEAREST) != 0) key |= 2;
    if ((flags & draw_flag::CLAMP) != 0) key |= 4;
    return static_cast<SamplerKey>(key);
}

// Blend factors, as the GPU layer names them.
enum class SceneBlendFactor : uint8_t { Zero, One, Src, SrcAlpha, OneMinusSrcAlpha };

struct SceneBlend {
    bool enabled = false;
    SceneBlendFactor color_src = SceneBlendFactor::One;
    SceneBlendFactor color_dst = SceneBlendFactor::Zero;
    SceneBlendFactor alpha_src = SceneBlendFactor::One;
    SceneBlendFactor alpha_dst = SceneBlendFactor::Zero;
};

// Blend states by `BlendMode`, all with the add operation.
constexpr std::array<SceneBlend, 4> scene_blends{{
    {false, SceneBlendFactor::One, SceneBlendFactor::Zero, SceneBlendFactor::One, SceneBlendFactor::Zero},
    {true, SceneBlendFactor::SrcAlpha, SceneBlendFactor::OneMinusSrcAlpha, SceneBlendFactor::One,
     SceneBlendFactor::OneMinusSrcAlpha},
    {true, SceneBlendFactor::SrcAlpha, SceneBlendFactor::One, SceneBlendFactor::One,
     SceneBlendFactor::OneMinusSrcAlpha},
    {true, SceneBlendFactor::Zero, SceneBlendFactor::Src, SceneBlendFactor::Zero, SceneBlendFactor::One},
}};

// What one scene pipeline does.
struct ScenePipelineRule {
    BlendMode blend = BlendMode::Opaque;
    bool depth_write = true;
    bool depth_always = false;  // compare Always, else LessEqual
    int32_t depth_bias = 0;     // constant bias
    float depth_bias_slope = 0.0f;
    const char* label = "main";  // "main" for blend bits 0, else "blend"
};

constexpr ScenePipelineRule scene_pipeline_rule(PipelineKey key) {
    ScenePipelineRule rule;
    // The low two bits are the BlendMode values 0 to 3, as pipeline_key_for_flags wrote them.
    rule.blend = static_cast<BlendMode>(key & 3);
    rule.depth_write = (key & key_no_depth_write) == 0;
    rule.depth_always = (key & key_depth_always) != 0;
    // The bias applies only with key bit 16; otherwise both values stay 0.
    if ((key & key_depth_bias) != 0) {
        rule.depth_bias = -2;
        rule.depth_bias_slope = -2.0f;
    }
    // Key 5 (alpha blending, no depth write) is labelled blend, while key 4 is labelled main.
    rule.label = (key & 3) == 0 ? "main" : "blend";
    return rule;
}

}  // namespace qz
