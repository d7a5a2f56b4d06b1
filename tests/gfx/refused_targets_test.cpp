// A renderer whose scene targets the GPU cannot make at the render size
// (textures over a byte limit are refused, as a driver refuses those it
// cannot hold): frames draw the scene with fewer samples or at a lower
// scale, or show the clear colour, and never draw into a framebuffer
// without its images.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "gpu/texture.h"

namespace qz {
namespace {

using test::append_record;
using test::FrameRender;
using test::identity_header;

class RefusedTargets : public FrameRender {
protected:
    void TearDown() override {
        gpu::set_texture_byte_limit(0);
        FrameRender::TearDown();
    }
};

// A red quad over the middle of the 64 × 48 window, on green, with ambient
// occlusion and bloom, whose passes work at the render size.
struct SceneFrame {
    std::vector<float> head = identity_header();
    std::vector<float> draws;
    SceneFrame() {
        head[header_slot::background + 1] = 1.0f;
        head[header_slot::ssao_on] = 1.0f;
        head[header_slot::bloom_strength] = 0.01f;
        head[header_slot::bloom_threshold] = 1.0f;
        append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 0, 0, 1}, 0});
    }
};

TEST_F(RefusedTargets, TheSceneIsDrawnWithFewerSamplesOrAtALowerScale) {
    // Bytes per pixel of the window that a texture may have: the 4-sample
    // colour and depth targets take 16, 2-sample ones 8, both times the
    // square of the scale; "lo" 4 times it.
    struct Case {
        double budget;
        uint32_t width, height, samples;
        const char* line;
    };
    const Case cases[] = {
        {16, 64, 48, 4, ""},
        {12, 64, 48, 2, "видеокарта: нет памяти на цели сцены 64×48 ×4, сцена рисуется в 64×48 ×2\n"},
        // 0.85 gives 54 × 41 (2214 pixels: 16 × 0.72 of the window's).
        {6, 54, 41, 2, "видеокарта: нет памяти на цели сцены 64×48 ×4, сцена рисуется в 54×41 ×2\n"},
        {4.5, 45, 34, 2, "видеокарта: нет памяти на цели сцены 64×48 ×4, сцена рисуется в 45×34 ×2\n"},
        {2.8, 35, 26, 2, "видеокарта: нет памяти на цели сцены 64×48 ×4, сцена рисуется в 35×26 ×2\n"},
    };
    const SceneFrame scene;
    for (const Case& c : cases) {
        auto renderer = make_renderer();
        ASSERT_TRUE(renderer);
        gpu::set_texture_byte_limit(static_cast<uint64_t>(c.budget * 64 * 48));
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(renderer->render_frame(scene.head, scene.draws, {}, {}, state_, 1.0f));
        ASSERT_TRUE(renderer->render_frame(scene.head, scene.draws, {}, {}, state_, 1.0f));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.budget;
        EXPECT_EQ(renderer->render_width(), c.width) << c.budget;
        EXPECT_EQ(renderer->render_height(), c.height) << c.budget;
        EXPECT_EQ(renderer->scene_samples(), c.samples) << c.budget;
        EXPECT_EQ(renderer->has_low_res_target(), c.width < 64) << c.budget;
        EXPECT_EQ(renderer->ssao().target_size(), ssao_target_size(c.width, c.height)) << c.budget;
        EXPECT_EQ(renderer->bloom().size(), (std::array<uint32_t, 2>{c.width, c.height})) << c.budget;
        const FramePixels frame = renderer->read_frame_pixels();
        EXPECT_EQ(pixel(frame, 32, 24), (std::vector<uint8_t>{255, 0, 0})) << c.budget;
        EXPECT_EQ(pixel(frame, 2, 2), (std::vector<uint8_t>{0, 255, 0})) << c.budget;
    }
}

TEST_F(RefusedTargets, WithoutTargetsTheFrameShowsTheClearColourUntilTheTargetsAreResized) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    const SceneFrame scene;
    // Not even 2 samples at 0.4 (26 × 19 × 8 bytes).
    gpu::set_texture_byte_limit(3000);
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(renderer->render_frame(scene.head, scene.draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "видеокарта: нет памяти на цели сцены 64×48 ×4, сцена не рисуется\n");
    EXPECT_EQ(renderer->draw_calls, 0u);
    EXPECT_EQ(pixel(renderer->read_frame_pixels(), 32, 24), (std::vector<uint8_t>{0, 255, 0}));

    // Once the GPU can make them again, a resize brings the full targets.
    gpu::set_texture_byte_limit(0);
    ::testing::internal::CaptureStderr();
    renderer->resize(64, 48);
    ASSERT_TRUE(renderer->render_frame(scene.head, scene.draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(renderer->scene_samples(), 4u);
    EXPECT_EQ(renderer->render_width(), 64u);
    EXPECT_FALSE(renderer->has_low_res_target());
    EXPECT_EQ(pixel(renderer->read_frame_pixels(), 32, 24), (std::vector<uint8_t>{255, 0, 0}));
}

TEST_F(RefusedTargets, ALowerRenderScaleStepsDownFromItself) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    renderer->set_render_scale(0.7f);
    // 45 × 34 with 4 samples is 16 × 0.498 bytes a window pixel; with 2 it fits.
    gpu::set_texture_byte_limit(static_cast<uint64_t>(6.0 * 64 * 48));
    ::testing::internal::CaptureStderr();
    const SceneFrame scene;
    ASSERT_TRUE(renderer->render_frame(scene.head, scene.draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "видеокарта: нет памяти на цели сцены 45×34 ×4, сцена рисуется в 45×34 ×2\n");
    EXPECT_EQ(renderer->render_width(), 45u);
    EXPECT_EQ(renderer->scene_samples(), 2u);
    EXPECT_FLOAT_EQ(renderer->render_scale(), 0.7f);
}

}  // namespace
}  // namespace qz
