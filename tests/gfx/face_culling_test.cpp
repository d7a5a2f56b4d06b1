// Batches whose instances all show one side are drawn with the pipeline's
// face culling: the frame equals the one the shader's face selection alone
// gives, for front-only, back-only, double-sided and never-shown records,
// facing the viewer or mirrored away, alone and sharing draws.

#include <gtest/gtest.h>

#include <vector>

#include "frame_fixture.h"

namespace qz {
namespace {

using test::append_record;
using test::FrameRender;
using test::identity_header;

TEST_F(FrameRender, FaceCullingDrawsTheSamePixelsAsTheShadersFaceSelection) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    using namespace draw_flag;
    const std::vector<uint32_t> sides = {FRONT, BACK, FRONT | BACK, 0};
    // Each record of the first rows gets sampler bits of its own, so that
    // each is a draw of its own; the last rows repeat the sides with one
    // sampler, drawn later (render order 1), as one draw.
    const std::vector<uint32_t> samplers = {0, NEAREST, CLAMP, NEAREST | CLAMP, SRGB, SRGB | NEAREST,
                                            SRGB | CLAMP, SRGB | NEAREST | CLAMP};
    std::vector<float> draws;
    for (size_t i = 0; i < 2 * sides.size(); ++i) {
        const bool mirrored = i >= sides.size();
        const float x = -0.75f + 0.5f * static_cast<float>(i % sides.size());
        const float y = mirrored ? 0.25f : 0.75f;
        append_record(draws, {{x, y, 0.5f}, 0.4f, {0.2f + 0.1f * static_cast<float>(i), 1, 0.5f, 1},
                              sides[i % sides.size()] | samplers[i]});
        if (mirrored) draws[draws.size() - draw_record_floats + draw_slot::world] = -0.4f;
    }
    for (size_t i = 0; i < 2 * sides.size(); ++i) {
        const float x = -0.75f + 0.5f * static_cast<float>(i % sides.size());
        append_record(draws, {{x, i < sides.size() ? -0.25f : -0.75f, 0.5f}, 0.4f, {1, 0.3f, 0.2f, 1},
                              sides[i % sides.size()]});
        if (i >= sides.size()) draws[draws.size() - draw_record_floats + draw_slot::world] = -0.4f;
        draws[draws.size() - draw_record_floats + draw_slot::render_order] = 1;
    }
    std::vector<float> head = identity_header();
    head[header_slot::background] = 0.1f;

    renderer->face_culling = false;
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    const FramePixels selected = renderer->read_frame_pixels();
    renderer->face_culling = true;
    renderer->forget_presented_frame();
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    const FramePixels culled = renderer->read_frame_pixels();
    EXPECT_EQ(culled.rgba, selected.rgba);

    // The frame shows something of each kind that faces its way: a
    // front-only quad facing the viewer, a back-only one mirrored away.
    const auto green_at = [&](uint32_t x, uint32_t y) { return pixel(culled, x, y)[1]; };
    EXPECT_EQ(green_at(8, 6), 255);    // front-only, facing
    EXPECT_NE(green_at(24, 6), 255);   // back-only, facing: not drawn
    EXPECT_NE(green_at(8, 18), 255);   // front-only, mirrored: not drawn
    EXPECT_EQ(green_at(24, 18), 255);  // back-only, mirrored
}

}  // namespace
}  // namespace qz
