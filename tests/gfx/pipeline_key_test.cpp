/*
 * These tests check how draw-flag bits become a blend mode, a pipeline key and a sampler key. They
 * also check that the pipeline rule table and the blend states agree with the key layout. In that
 * layout, bits 0–1 hold the blend mode, bit 2 turns depth writes off, bit 3 makes the depth test
 * always pass, and bit 4 adds depth bias.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "gfx/pipeline_key.h"

namespace qz {
namespace {

using namespace draw_flag;

// Multiply takes priority over additive, and additive over plain blending. The lighting and shadow
// flags never change the mode.
TEST(BlendModes, MultiplyOverridesAdditiveWhichOverridesBlend) {
    EXPECT_EQ(blend_mode_for_flags(0), BlendMode::Opaque);
    EXPECT_EQ(blend_mode_for_flags(BLEND), BlendMode::Alpha);
    EXPECT_EQ(blend_mode_for_flags(BLEND | ADDITIVE), BlendMode::Additive);
    EXPECT_EQ(blend_mode_for_flags(BLEND | ADDITIVE | MULTIPLY), BlendMode::Multiply);
    EXPECT_EQ(blend_mode_for_flags(LIT | CAST | RECV), BlendMode::Opaque);
}

TEST(PipelineKeys, FlagsMapToKeyBits) {
    struct Case {
        uint32_t flags;
        PipelineKey key;
    };
    // Each key is the blend mode plus 4, 8 and 16 for the depth flags. For example, additive (2) +
    // 4 + 8 + 16 = 30. Sampler and lighting flags contribute nothing to the key.
    for (Case c : {Case{0, 0}, {BLEND, 1}, {BLEND | ADDITIVE, 2}, {BLEND | MULTIPLY, 3}, {NOZWRITE, 4},
                   {NOZTEST, 8}, {ZBIAS, 16}, {BLEND | ADDITIVE | NOZWRITE | NOZTEST | ZBIAS, 30},
                   {BLEND | MULTIPLY | NOZWRITE | NOZTEST | ZBIAS, 31}, {LIT | SRGB | NEAREST | CLAMP, 0}}) {
        EXPECT_EQ(pipeline_key_for_flags(c.flags), c.key) << c.flags;
    }
}

TEST(SamplerKeys, FlagsMapToKeyBits) {
    // SRGB, NEAREST and CLAMP become bits 1, 2 and 4, and BLEND is ignored, so all four flags
    // together give 7.
    EXPECT_EQ(sampler_key_for_flags(0), 0);
    EXPECT_EQ(sampler_key_for_flags(SRGB), 1);
    EXPECT_EQ(sampler_key_for_flags(NEAREST), 2);
    EXPECT_EQ(sampler_key_for_flags(CLAMP), 4);
    EXPECT_EQ(sampler_key_for_flags(SRGB | NEAREST | CLAMP | BLEND), 7);
}

TEST(PipelineTable, EveryKeyHasItsBlendDepthAndBias) {
    // Every key in the range is checked against its bits, and only the opaque keys get the "main"
    // label.
    for (uint8_t key = 0; key < pipeline_key_count; ++key) {
        ScenePipelineRule rule = scene_pipeline_rule(key);
        EXPECT_EQ(static_cast<int>(rule.blend), key & 3) << int(key);
        EXPECT_EQ(rule.depth_write, (key & 4) == 0) << int(key);
        EXPECT_EQ(rule.depth_always, (key & 8) != 0) << int(key);
        EXPECT_EQ(rule.depth_bias, (key & 16) != 0 ? -2 : 0) << int(key);
        EXPECT_EQ(rule.depth_bias_slope, (key & 16) != 0 ? -2.0f : 0.0f) << int(key);
        EXPECT_EQ(std::string_view(rule.label), (key & 3) == 0 ? "main" : "blend") << int(key);
    }
}

TEST(PipelineTable, BlendStatesPerMode) {
    using F = SceneBlendFactor;
    const SceneBlend& opaque = scene_blends[0];
    EXPECT_FALSE(opaque.enabled);
    const SceneBlend& alpha = scene_blends[1];
    EXPECT_TRUE(alpha.enabled);
    EXPECT_EQ(alpha.color_src, F::SrcAlpha);
    EXPECT_EQ(alpha.color_dst, F::OneMinusSrcAlpha);
    EXPECT_EQ(alpha.alpha_src, F::One);
    EXPECT_EQ(alpha.alpha_dst, F::OneMinusSrcAlpha);
    const SceneBlend& additive = scene_blends[2];
    EXPECT_EQ(additive.color_src, F::SrcAlpha);
    EXPECT_EQ(additive.color_dst, F::One);
    EXPECT_EQ(additive.alpha_src, F::One);
    EXPECT_EQ(additive.alpha_dst, F::OneMinusSrcAlpha);
    // Colour becomes source × destination, because 0 × src + Src × dst = src × dst. Destination
    // alpha is kept unchanged.
    const SceneBlend& multiply = scene_blends[3];
    EXPECT_EQ(multiply.color_src, F::Zero);
    EXPECT_EQ(multiply.color_dst, F::Src);
    EXPECT_EQ(multiply.alpha_src, F::Zero);
    EXPECT_EQ(multiply.alpha_dst, F::One);
}

}  // namespace
}  // namespace qz
