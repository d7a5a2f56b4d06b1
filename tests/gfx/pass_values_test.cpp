// Values the bloom, ambient-occlusion and render-target code computes on
// the CPU: texture sizes, weights, uniforms and clear colours.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/bloom_pass.h"
#include "gfx/scene_arrays.h"
#include "gfx/script_targets.h"
#include "gfx/ssao_pass.h"

namespace qz {
namespace {

using Size = std::array<uint32_t, 2>;

// Each size is the previous one halved and rounded down, so 90 becomes 45 and then 22. A size
// never drops below 1: at 3 × 3 the bright texture is 1 × 1, and every level stays 1 × 1 instead
// of reaching 0.
TEST(BloomSizes, TheBrightTextureIsHalfTheInputAndEachLevelHalfTheLast) {
    BloomSizes hd = bloom_sizes(1280, 720);
    EXPECT_EQ(hd.bright, (Size{640, 360}));
    const std::array<Size, 5> levels{Size{640, 360}, {320, 180}, {160, 90}, {80, 45}, {40, 22}};
    EXPECT_EQ(hd.levels, levels);
    BloomSizes tiny = bloom_sizes(3, 3);
    EXPECT_EQ(tiny.bright, (Size{1, 1}));
    for (const Size& level : tiny.levels) EXPECT_EQ(level, (Size{1, 1}));
}

TEST(BloomWeights, TheRadiusMovesEachWeightTowardItsMirror) {
    const std::array<float, 5> none{1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
    const std::array<float, 5> full{0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    const std::array<float, 5> half{0.6f, 0.6f, 0.6f, 0.6f, 0.6f};
    // With no radius the weights fall from 1.0 to 0.2, and a full radius gives them in reverse
    // order. A radius of 0.5 puts every weight at 0.6, the midpoint of each weight and its mirror:
    // 1.0 + 0.5 × (0.2 − 1.0) = 0.6.
    for (auto [radius, expected] : {std::pair{0.0f, none}, {1.0f, full}, {0.5f, half}}) {
        const std::array<float, 5> weights = bloom_level_weights(radius);
        for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(weights[i], expected[i], 1e-6f) << radius << " " << i;
    }
}

// The array holds 12 uniforms. The threshold pass is first, then a pair for each level
// (horizontal, then vertical), and the composite is last. So level 4's pair sits at indices 9 and
// 10, and level 0's horizontal pass is at index 1.
TEST(BloomUniforms, EachPassGetsItsThresholdKernelOrCompositeValues) {
    std::vector<float> head(frame_header_floats, 0.0f);
    head[header_slot::bloom_strength] = 0.7f;
    head[header_slot::bloom_radius] = 1.0f;
    head[header_slot::bloom_threshold] = 0.9f;
    head[header_slot::tone_mapping] = 1.0f;
    head[header_slot::exposure] = 0.0f;  // means 1
    for (size_t k = 0; k < 4; ++k) head[header_slot::grade + k] = 0.1f * static_cast<float>(k + 1);
    const BloomSettings settings = bloom_settings(head);
    const auto uniforms = bloom_uniforms(settings, bloom_sizes(1280, 720));
    // Field 2 of the threshold uniform is the exposure, and a header exposure of 0 arrives here as
    // 1.0.
    EXPECT_EQ(uniforms[0], (BloomUniform{0.9f, 1.0f, 1.0f, 0}));
    // Level 4 is 40 × 22 with a kernel radius of 11.
    EXPECT_EQ(uniforms[9], (BloomUniform{1.0f / 40, 0, 11, 0}));
    // The vertical pass steps one texel in y, and 1/22 comes from level 4's height.
    EXPECT_EQ(uniforms[10], (BloomUniform{0, 1.0f / 22, 11, 0}));
    // Level 0's horizontal pass has a kernel radius of 3.
    EXPECT_EQ(uniforms[1][2], 3.0f);
    const BloomUniform& composite = uniforms[11];
    // Field 0 is the strength 0.7 multiplied by 3, which gives 2.1.
    EXPECT_FLOAT_EQ(composite[0], 2.1f);  // three.js's composite gain of 3
    EXPECT_FLOAT_EQ(composite[1], 1.0f);  // weight 4
    EXPECT_EQ(composite[2], 1.0f);
    EXPECT_EQ(composite[3], 1.0f);  // exposure
    EXPECT_FLOAT_EQ(composite[4], 0.2f);  // weight 0
    // The grade slots hold 0.1, 0.2, 0.3 and 0.4, and the fourth of them lands in field 11.
    EXPECT_FLOAT_EQ(composite[11], 0.4f);  // warmth
    // A non-zero exposure passes through as given. Only the threshold uniform is checked, so a
    // small 8 × 8 size is enough.
    head[header_slot::exposure] = 1.5f;
    EXPECT_EQ(bloom_uniforms(bloom_settings(head), bloom_sizes(8, 8))[0][2], 1.5f);
}

// The SSAO target is half the render size, rounded down and never below 1: 1 gives 1, 0 gives 1, 5
// gives 2 and 721 gives 360.
TEST(SsaoValues, TargetsAreHalfSizeAndTheUniformCarriesTheCamera) {
    EXPECT_EQ(ssao_target_size(1, 1), (Size{1, 1}));
    EXPECT_EQ(ssao_target_size(0, 5), (Size{1, 2}));
    EXPECT_EQ(ssao_target_size(1280, 721), (Size{640, 360}));
    std::vector<float> head(frame_header_floats, 0.0f);
    // The distinct values show where each matrix goes: inv_vp fills floats 0–15, view_proj fills
    // 16–31, and the camera starts at 32. Floats 38 and 39 carry the target size.
    for (size_t i = 0; i < 16; ++i) {
        head[header_slot::view_proj + i] = static_cast<float>(i);
        head[header_slot::inv_vp + i] = 100.0f + static_cast<float>(i);
    }
    head[header_slot::cam] = 7.0f;
    const SsaoUniform uniform = ssao_uniform(head, 640, 360);
    EXPECT_EQ(uniform[0], 100.0f);
    EXPECT_EQ(uniform[16 + 5], 5.0f);
    EXPECT_EQ(uniform[32], 7.0f);
    EXPECT_EQ((std::array<float, 4>{uniform[36], uniform[37], uniform[38], uniform[39]}),
              (std::array<float, 4>{0.5f, 0.6f, 640.0f, 360.0f}));
}

// Sides are clamped to the range 1–2048. The clear colour's RGB is sRGB-encoded: 0.5 gives 1.055 ×
// 0.5^(1/2.4) − 0.055 ≈ 0.7354. Alpha is passed through unchanged. NaN gives 0, and out-of-range
// channels are clamped into 0–1.
TEST(TargetValues, SidesAreClampedAndTheClearColourEncoded) {
    EXPECT_EQ(target_side(0), 1u);
    EXPECT_EQ(target_side(3000), 2048u);
    EXPECT_EQ(target_side(100), 100u);
    const std::array<double, 4> grey = target_clear_colour({0.5f, 0.5f, 0.5f, 0.4f});
    EXPECT_NEAR(grey[0], 0.7354, 1e-4);
    EXPECT_NEAR(grey[3], 0.4, 1e-6);
    const std::array<double, 4> odd = target_clear_colour({NAN, 5.0f, -1.0f, NAN});
    const std::array<double, 4> expected{0.0, 1.0, 0.0, 0.0};
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(odd[k], expected[k], 1e-9) << k;
}

}  // namespace
}  // namespace qz
