// Whole frames under Xvfb with draw records made here: what reaches the
// frame, the draw-call count, the instance buffer's growth, the cascade
// count and the render-scale path. The view is the identity, so clip space
// is world space (depth 0 near, 1 far) and no face is culled.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "frame_fixture.h"

namespace qz {
namespace {

using test::append_record;
using test::encoded_byte;
using test::FrameRender;
using test::identity_header;
using test::Quad;

TEST_F(FrameRender, AnUnlitQuadIsDrawnInItsColourOverTheClearColour) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> head = identity_header();
    // The background is linear and the clear is sRGB encoded, so the corner reads
    // encoded_byte(0.5), which is 188 rather than 128.
    head[header_slot::background] = 0.5f;
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 0, 0, 1}, 0});
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    FramePixels frame = renderer->read_frame_pixels();
    EXPECT_EQ(pixel(frame, 32, 24), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(pixel(frame, 2, 2), (std::vector<uint8_t>{encoded_byte(0.5), 0, 0}));
    // The quad spans half the frame: x from 16 to 48.
    EXPECT_EQ(pixel(frame, 17, 24), (std::vector<uint8_t>{255, 0, 0}));
    // Pixel 14 lies two to the left of the quad's edge at 16, so it shows only the clear colour.
    EXPECT_EQ(pixel(frame, 14, 24)[1], 0);
    EXPECT_EQ(pixel(frame, 14, 24)[0], encoded_byte(0.5));
    EXPECT_EQ(renderer->draw_calls, 1u);  // one batch; the shadow layer is only cleared
}

// One 2 × 2 canvas: red, green over blue, white.
class OneCanvas : public TextureSource {
public:
    // Only texture id 5 has pixels; the draw below sets that id on its record.
    std::optional<CanvasTexturePixels> canvas_for_texture(uint32_t id) override {
        if (id != 5) return std::nullopt;
        return CanvasTexturePixels{{rgba, 2, 2}, 2};
    }
    std::optional<TexturePixels> image_for_texture(uint32_t) override { return std::nullopt; }
    // Row-major 2 × 2 texels of four bytes: the top row is red then green, the bottom row blue
    // then white.
    std::vector<uint8_t> rgba{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
};

TEST_F(FrameRender, ACanvasTextureIsSampledTopRowFirstOrFlipped) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    OneCanvas canvas;
    state_.texture_source = &canvas;
    struct Case {
        uint32_t flags;
        std::vector<uint8_t> top_left, top_right, bottom_left, bottom_right;
    };
    using namespace draw_flag;
    // NEAREST makes each quarter of the quad take one texel whole; FLIPY swaps the top and bottom
    // rows.
    const Case cases[] = {
        {NEAREST, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}},
        {NEAREST | FLIPY, {0, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        std::vector<float> draws;
        append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 1, 1, 1}, c.flags});
        draws[draw_slot::texture_id] = 5;
        ASSERT_TRUE(renderer->render_frame(identity_header(), draws, {}, {}, state_, 1.0f));
        FramePixels frame = renderer->read_frame_pixels();
        // The quad covers pixels 16..48 across and 12..36 down.
        EXPECT_EQ(pixel(frame, 24, 18), c.top_left) << c.flags;
        EXPECT_EQ(pixel(frame, 40, 18), c.top_right) << c.flags;
        EXPECT_EQ(pixel(frame, 24, 30), c.bottom_left) << c.flags;
        EXPECT_EQ(pixel(frame, 40, 30), c.bottom_right) << c.flags;
    }
    // Cleared so that state_ holds no pointer to the canvas once it goes out of scope.
    state_.texture_source = nullptr;
}

TEST_F(FrameRender, TheNearerQuadWinsWhateverTheRecordOrder) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> head = identity_header();
    // Both record orders must give the same picture, so the result rests on the depth test rather
    // than on drawing order.
    for (bool near_first : {true, false}) {
        std::vector<float> draws;
        // Depth 0 is near, so 0.2 is in front; the far quad is shifted right by 0.25 and covers
        // pixels 24 to 56, so pixel 52 sees only it while pixel 32 sees both.
        Quad near{{0, 0, 0.2f}, 1.0f, {0, 1, 0, 1}, 0};
        Quad far{{0.25f, 0, 0.7f}, 1.0f, {0, 0, 1, 1}, 0};
        append_record(draws, near_first ? near : far);
        append_record(draws, near_first ? far : near);
        ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
        FramePixels frame = renderer->read_frame_pixels();
        EXPECT_EQ(pixel(frame, 32, 24), (std::vector<uint8_t>{0, 255, 0})) << near_first;
        EXPECT_EQ(pixel(frame, 52, 24), (std::vector<uint8_t>{0, 0, 255})) << near_first;
    }
}

TEST_F(FrameRender, ATransparentQuadBlendsOverAnOpaqueOne) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> head = identity_header();
    std::vector<float> draws;
    // Record order puts the transparent quad first; it is still drawn last.
    append_record(draws, {{0, 0, 0.3f}, 1.0f, {1, 1, 1, 0.5f}, draw_flag::BLEND});
    // The opaque red quad lies behind the transparent one, at depth 0.6 against 0.3.
    append_record(draws, {{0, 0, 0.6f}, 1.0f, {1, 0, 0, 1}, 0});
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    FramePixels frame = renderer->read_frame_pixels();
    // Blending happens on encoded values: red 255 and white 255 over it at
    // half opacity.
    std::vector<uint8_t> centre = pixel(frame, 32, 24);
    EXPECT_EQ(centre[0], 255);
    // Green and blue come to 0.5 × 255 + 0.5 × 0 = 127.5, hence 128 within one.
    EXPECT_NEAR(centre[1], 128, 1);
    EXPECT_NEAR(centre[2], 128, 1);
    // Two calls: the opaque batch and the blended batch.
    EXPECT_EQ(renderer->draw_calls, 2u);
}

TEST_F(FrameRender, TheSkyIsOneMoreDraw) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> head = identity_header();
    // No records are given, so the single draw call is the sky's.
    head[header_slot::has_sky] = 1;
    for (size_t k = 0; k < 3; ++k) {
        head[header_slot::sky_top + k] = 0.2f;
        head[header_slot::sky_mid + k] = 0.2f;
        head[header_slot::sky_bot + k] = 0.2f;
    }
    ASSERT_TRUE(renderer->render_frame(head, {}, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->draw_calls, 1u);
    // 0.2 × 255 is 51; encoding 0.2 first would give 124.
    FramePixels frame = renderer->read_frame_pixels();
    // The engine's sky colours are display values, written as they are.
    EXPECT_NEAR(pixel(frame, 5, 5)[0], 51, 1);
}

TEST_F(FrameRender, RecordsWithoutGeometryDrawNothing) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 0, 0, 1}, 0});
    // Only geometry 1 was uploaded, so a record naming 9 is skipped rather than drawn.
    draws[draw_slot::geometry_id] = 9;
    ASSERT_TRUE(renderer->render_frame(identity_header(), draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->draw_calls, 0u);
    // This is the red byte of pixel (32, 24); the header's background is 0, so the clear leaves it
    // black.
    EXPECT_EQ(renderer->read_frame_pixels().rgba[(24 * 64 + 32) * 4], 0);
}

TEST_F(FrameRender, TheInstanceBufferGrowsByPowersOfTwo) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    // 163840 bytes over 1024 instances is 160 bytes for each.
    EXPECT_EQ(renderer->instance_capacity(), 1024u);
    EXPECT_EQ(renderer->instance_buffer().size(), 163840u);
    std::vector<float> draws;
    // 1025 records pass the capacity of 1024 by one, so it doubles to 2048 and the buffer to
    // 327680 bytes.
    for (int i = 0; i < 1025; ++i) append_record(draws, {{0, 0, 0.5f}, 0.1f, {1, 1, 1, 1}, 0});
    ASSERT_TRUE(renderer->render_frame(identity_header(), draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->instance_capacity(), 2048u);
    EXPECT_EQ(renderer->instance_buffer().size(), 327680u);
    EXPECT_EQ(renderer->draw_calls, 1u);  // all merged
    // Cutting back to three records keeps the capacity at 2048: here the buffer grows but does not
    // shrink.
    draws.resize(3 * draw_record_floats);
    ASSERT_TRUE(renderer->render_frame(identity_header(), draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->instance_capacity(), 2048u);
}

TEST_F(FrameRender, TheCascadeCountComesFromTheHeader) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    struct Case {
        float count;
        uint32_t cascades;
    };
    // Counts below 1 and NaN give one cascade; counts above 3 give three.
    for (Case c : {Case{0, 1}, {1, 1}, {3, 3}, {5, 3}, {NAN, 1}}) {
        std::vector<float> head = identity_header();
        head[header_slot::cascade_count] = c.count;
        // Fills three 16-float matrices so that each first element names the case and the cascade:
        // count × 100 plus the slot, with 7 in place of NaN to keep the values finite.
        for (size_t i = 0; i < 48; ++i) head[header_slot::casc + i] = (std::isnan(c.count) ? 7 : c.count) * 100 + static_cast<float>(i);
        std::vector<float> draws;
        append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 1, 1, 1}, draw_flag::CAST});
        head[header_slot::shadows_on] = 1;
        ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
        // One caster batch drawn into every cascade, then the main draw.
        EXPECT_EQ(renderer->draw_calls, c.cascades + 1) << c.count;
        // Cascade i's matrix starts at slot 16 × i, so with count 3 the third cascade must start
        // with 332.
        for (uint32_t i = 0; i < c.cascades; ++i)
            EXPECT_EQ(renderer->cascade_matrices()[i][0], head[header_slot::casc + 16 * i]) << c.count;
    }
}

TEST_F(FrameRender, OnlyOpaqueCastersEnterTheShadowPasses) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> head = identity_header();
    head[header_slot::shadows_on] = 1;
    std::vector<float> draws;
    // The first record is opaque but does not cast; the second casts but blends, so no shadow pass
    // draws.
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 1, 1, 1}, 0});
    append_record(draws, {{0, 0, 0.4f}, 1.0f, {1, 1, 1, 0.5f}, draw_flag::CAST | draw_flag::BLEND});
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    // The two calls are the opaque and the blended batches, with no caster batch.
    EXPECT_EQ(renderer->draw_calls, 2u);
    head[header_slot::shadows_on] = 0;
    // Sets the flags slot of the first record only, making it an opaque caster.
    draws[draw_slot::flags] = static_cast<float>(draw_flag::CAST);
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->draw_calls, 2u);  // shadows off: casters are not drawn
}

TEST_F(FrameRender, AtHalfScaleTheSceneIsUpscaledIntoTheWholeFrame) {
    // Set before make_renderer, since the renderer has its low-resolution target as soon as it is
    // created; TearDown unsets it.
    setenv("QZ_RSCALE", "0.5", 1);
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(renderer->has_low_res_target());
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 0, 0, 1}, 0});
    ASSERT_TRUE(renderer->render_frame(identity_header(), draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->draw_calls, 2u);  // the quad and the upscale
    FramePixels frame = renderer->read_frame_pixels();
    ASSERT_EQ(frame.width, 64u);
    EXPECT_EQ(pixel(frame, 32, 24), (std::vector<uint8_t>{255, 0, 0}));
    // Pixel (4, 4) is outside the quad and the header's background is 0, so it stays black.
    EXPECT_EQ(pixel(frame, 4, 4), (std::vector<uint8_t>{0, 0, 0}));
    // The top edge stays at the top: the quad's rows are 12 to 35.
    EXPECT_EQ(pixel(frame, 32, 14)[0], 255);
    EXPECT_EQ(pixel(frame, 32, 9)[0], 0);
}

TEST_F(FrameRender, AFrameWithoutSurfaceKeepsTheLastDrawCount) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 0, 0, 1}, 0});
    ASSERT_TRUE(renderer->render_frame(identity_header(), draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->draw_calls, 1u);
    // With the window hidden, render_frame has no surface to draw into and returns false.
    SDL_HideWindow(window_.get());
    // A second record with NOZWRITE, which the failed frame never draws.
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {0, 1, 0, 1}, draw_flag::NOZWRITE});
    EXPECT_FALSE(renderer->render_frame(identity_header(), draws, {}, {}, state_, 1.0f));
    SDL_ShowWindow(window_.get());
    // The failed frame still advances frame_counter to 2, but draw_calls keeps the first frame's 1
    // and layer_uploads stays 0.
    EXPECT_EQ(renderer->draw_calls, 1u);
    EXPECT_EQ(renderer->frame_counter, 2u);
    EXPECT_EQ(renderer->layer_uploads, 0u);
}

}  // namespace
}  // namespace qz
