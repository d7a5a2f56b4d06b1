// Frames that change nothing keep the image on screen: nothing is drawn or
// presented again, and the image stays what drawing would give. Every input
// that can change the image makes the next frame draw.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::append_record;
using test::FrameRender;
using test::identity_header;

class KeptFrames : public FrameRender {
protected:
    bool render() { return renderer->render_frame(head, draws, layers, lamps, state_, ratio); }

    std::unique_ptr<Renderer> renderer;
    std::vector<float> head = identity_header();
    std::vector<float> draws;
    std::vector<float> layers;
    std::vector<float> lamps;
    float ratio = 1.0f;
};

TEST_F(KeptFrames, EveryInputThatShapesTheImageMakesTheNextFrameDraw) {
    renderer = make_renderer();
    ASSERT_TRUE(renderer);
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 0, 0, 1}, 0});
    ASSERT_TRUE(render());
    EXPECT_FALSE(renderer->frame_kept);
    const FramePixels drawn = renderer->read_frame_pixels();

    ASSERT_TRUE(render());
    EXPECT_TRUE(renderer->frame_kept);
    EXPECT_EQ(renderer->read_frame_pixels().rgba, drawn.rgba);
    EXPECT_EQ(renderer->draw_calls, 1u) << "the figures of the last drawn frame stay";

    const test::TempDir folder;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"the header", [&] { head[header_slot::background] = 0.25f; }},
        {"a draw record", [&] { draws[draw_slot::color + 1] = 1; }},
        {"one more record", [&] { append_record(draws, {{0.5f, 0.5f, 0.4f}, 0.5f, {0, 0, 1, 1}, 0}); }},
        {"the lamps", [&] { lamps.assign(16, 0.5f); }},
        {"the layer list", [&] { layers.assign(1 + 64 * 6, 0.0f); }},  // a count and 64 empty layers
        {"the pixel ratio", [&] { ratio = 2.0f; }},
        {"a canvas or image", [&] { next_version_stamp(state_); }},
        {"a geometry", [&] { renderer->update_geometry(test::unit_quad()); }},
        {"a released texture", [&] { renderer->drop_texture(77); }},
        {"the window size", [&] { renderer->resize(48, 32); }},
        {"the render scale", [&] { renderer->set_render_scale(0.5f); }},
        {"a lost window image", [&] { renderer->forget_presented_frame(); }},
        {"a screenshot", [&] { renderer->screenshot_request = folder.path() + "/shot.png"; }},
    };
    for (const Change& change : changes) {
        change.apply();
        ASSERT_TRUE(render()) << change.what;
        EXPECT_FALSE(renderer->frame_kept) << change.what;
        ASSERT_TRUE(render()) << change.what;
        EXPECT_TRUE(renderer->frame_kept) << change.what;
    }
}

// A kept image is the image drawing would give.
TEST_F(KeptFrames, AKeptImageEqualsADrawnOne) {
    renderer = make_renderer();
    ASSERT_TRUE(renderer);
    head[header_slot::background] = 0.3f;
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {0, 1, 0, 1}, 0});
    append_record(draws, {{0.3f, 0.2f, 0.3f}, 0.6f, {1, 1, 1, 0.5f}, draw_flag::BLEND});
    ASSERT_TRUE(render());
    ASSERT_TRUE(render());
    ASSERT_TRUE(renderer->frame_kept);
    const FramePixels kept = renderer->read_frame_pixels();
    renderer->forget_presented_frame();
    ASSERT_TRUE(render());
    ASSERT_FALSE(renderer->frame_kept);
    EXPECT_EQ(renderer->read_frame_pixels().rgba, kept.rgba);
}

// A source that cannot say whether its canvases changed has every frame drawn.
class StamplessCanvas : public TextureSource {
public:
    std::optional<CanvasTexturePixels> canvas_for_texture(uint32_t) override { return std::nullopt; }
    std::optional<TexturePixels> image_for_texture(uint32_t) override { return std::nullopt; }
};

TEST_F(KeptFrames, WithoutAStampEveryFrameIsDrawn) {
    renderer = make_renderer();
    ASSERT_TRUE(renderer);
    StamplessCanvas source;
    state_.texture_source = &source;
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 0, 0, 1}, 0});
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(render());
        EXPECT_FALSE(renderer->frame_kept) << frame;
    }
    state_.texture_source = &state_.table_source;
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// A frame without a scene is only cleared, without the multisampled pass:
// the pixels equal those the pass would resolve (a record that draws
// nothing on screen still takes the pass), at full and at half scale.
TEST_F(KeptFrames, AFrameWithoutASceneClearsToWhatTheMainPassWouldResolve) {
    renderer = make_renderer();
    ASSERT_TRUE(renderer);
    head[header_slot::background] = 0.4f;
    head[header_slot::background + 1] = 0.1f;
    for (float scale : {1.0f, 0.5f}) {
        renderer->set_render_scale(scale);
        draws.clear();
        ASSERT_TRUE(render());
        const FramePixels cleared = renderer->read_frame_pixels();
        append_record(draws, {{5, 5, 0.5f}, 0.1f, {1, 0, 0, 1}, 0});  // far off screen
        ASSERT_TRUE(render());
        EXPECT_EQ(renderer->draw_calls, scale == 1.0f ? 1u : 2u) << scale;  // the record (and the upscale)
        EXPECT_EQ(renderer->read_frame_pixels().rgba, cleared.rgba) << scale;
    }
}

}  // namespace
}  // namespace qz
