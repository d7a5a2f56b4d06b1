// The frame's optional passes and script render targets on a real
// renderer: what they draw, what they add to the frame's draw calls, the
// sizes they work at, and that a target render leaves the screen frame as
// it was.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "frame_fixture.h"
#include "support/resident_memory.h"

namespace qz {
namespace {

using test::append_record;
using test::FrameRender;
using test::identity_header;
using test::Quad;

using FramePasses = FrameRender;

std::array<uint8_t, 4> target_pixel(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* p = &rgba[(size_t{y} * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST_F(FramePasses, ATargetIsDrawnAtItsClampedSize) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    struct Case {
        uint32_t width, height;
        size_t bytes;
    };
    for (Case c : {Case{0, 0, 4}, {3000, 10, 2048u * 10 * 4}, {100, 3, 100u * 3 * 4}, {1, 2048, 2048u * 4}}) {
        std::vector<uint8_t> pixels =
            renderer->render_to_target({}, identity_header(), state_, c.width, c.height, {0, 0, 1, 1});
        ASSERT_EQ(pixels.size(), c.bytes) << c.width << " x " << c.height;
        EXPECT_EQ(target_pixel(pixels, 1, 0, 0), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    }
}

TEST_F(FramePasses, ATargetsClearColourIsEncodedAndItsAlphaKept) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    struct Case {
        std::array<float, 4> clear;
        std::array<uint8_t, 4> pixel;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.4f}, {188, 188, 188, 102}},  // 0.5 encodes to 0.7354; alpha is not encoded
        {{1, 0, 0, 1}, {255, 0, 0, 255}},
        {{NAN, 2, -1, NAN}, {0, 255, 0, 0}},  // NaN counts as 0; colour clamped to 0..1
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels = renderer->render_to_target({}, identity_header(), state_, 4, 4, c.clear);
        ASSERT_EQ(pixels.size(), 64u);
        EXPECT_EQ(target_pixel(pixels, 4, 3, 3), c.pixel) << c.clear[0];
    }
    // A half-transparent quad over a transparent clear keeps its coverage.
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 4.0f, {1, 1, 1, 0.5f}, draw_flag::BLEND});
    std::vector<uint8_t> pixels = renderer->render_to_target(draws, identity_header(), state_, 4, 4, {0, 0, 0, 0});
    EXPECT_NEAR(target_pixel(pixels, 4, 1, 1)[3], 128, 1);
    EXPECT_NEAR(target_pixel(pixels, 4, 1, 1)[0], 128, 1);
}

TEST_F(FramePasses, ATargetsRowsComeTopRowFirst) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    // The quad covers clip y 0 to 1: the upper half of the image.
    std::vector<float> draws;
    append_record(draws, {{0, 0.5f, 0.5f}, 1.0f, {1, 0, 0, 1}, 0});
    draws[draw_slot::world + 0] = 2.0f;  // the whole width
    std::vector<uint8_t> pixels = renderer->render_to_target(draws, identity_header(), state_, 8, 8, {0, 0, 0, 1});
    for (uint32_t y = 0; y < 8; ++y)
        EXPECT_EQ(target_pixel(pixels, 8, 4, y)[0], y < 4 ? 255 : 0) << "row " << y;
}

TEST_F(FramePasses, ATargetRenderLeavesTheNextScreenFrameAsItWas) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> head = identity_header();
    head[header_slot::background] = 0.3f;
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {0, 1, 0, 1}, 0});
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    const FramePixels before = renderer->read_frame_pixels();
    const uint32_t calls = renderer->draw_calls;

    std::vector<float> other_head = identity_header();
    other_head[header_slot::background + 2] = 1.0f;
    std::vector<float> other;
    for (int i = 0; i < 300; ++i) append_record(other, {{-0.5f, 0.2f, 0.1f}, 0.5f, {1, 0, 1, 1}, 0});
    (void)renderer->render_to_target(other, other_head, state_, 50, 20, {1, 1, 0, 1});
    EXPECT_EQ(renderer->draw_calls, calls);

    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->read_frame_pixels().rgba, before.rgba);
}

TEST_F(FramePasses, TargetsAreKeptBySizeAndClearedEveryTime) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<uint8_t> first = renderer->render_to_target({}, identity_header(), state_, 16, 16, {1, 0, 0, 1});
    std::vector<uint8_t> second = renderer->render_to_target({}, identity_header(), state_, 16, 16, {0, 1, 0, 1});
    EXPECT_EQ(renderer->kept_target_sizes(), 1u);
    EXPECT_EQ(target_pixel(second, 16, 8, 8), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    // At most four sizes are kept.
    for (uint32_t side : {8u, 9u, 10u, 11u, 12u}) (void)renderer->render_to_target({}, identity_header(), state_, side, side, {0, 0, 0, 1});
    EXPECT_EQ(renderer->kept_target_sizes(), 4u);
    // 36 bytes a texel: four colour and four depth samples of 4 bytes, and
    // the resolved colour.
    EXPECT_EQ(renderer->kept_target_bytes(), 36u * (9 * 9 + 10 * 10 + 11 * 11 + 12 * 12));
}

TEST_F(FramePasses, KeptTargetsStayWithinTheirByteBudget) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    // 1024 × 1024 (36 MiB) and 512 × 512 (9 MiB) are kept; 512 × 384
    // (6.75 MiB) beside them would pass 48 MiB, so the older goes.
    (void)renderer->render_to_target({}, identity_header(), state_, 1024, 1024, {0, 0, 0, 1});
    EXPECT_EQ(renderer->kept_target_bytes(), uint64_t{36} << 20);
    (void)renderer->render_to_target({}, identity_header(), state_, 512, 512, {0, 0, 0, 1});
    EXPECT_EQ(renderer->kept_target_sizes(), 2u);
    (void)renderer->render_to_target({}, identity_header(), state_, 512, 384, {0, 0, 0, 1});
    EXPECT_EQ(renderer->kept_target_sizes(), 2u);
    EXPECT_EQ(renderer->kept_target_bytes(), 36u * (512 * 512 + 512 * 384));
}

TEST_F(FramePasses, ALargeTargetsImagesAreReleasedWhenItsRenderEnds) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {0, 1, 0, 1}, 0});
    (void)renderer->render_to_target({}, identity_header(), state_, 16, 16, {0, 0, 0, 1});
    ASSERT_TRUE(renderer->render_frame(identity_header(), draws, {}, {}, state_, 1.0f));
    const uint64_t kept = renderer->kept_target_bytes();
    const size_t before = test::resident_bytes();
    // 2048 × 2048 holds 144 MiB of images while it is drawn, more than the
    // budget: none of it stays, and the small target stays kept.
    std::vector<uint8_t> pixels = renderer->render_to_target({}, identity_header(), state_, 2048, 2048, {0, 1, 0, 1});
    EXPECT_EQ(target_pixel(pixels, 2048, 2047, 2047), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    pixels = {};
    EXPECT_EQ(renderer->kept_target_bytes(), kept);
    EXPECT_EQ(renderer->kept_target_sizes(), 1u);
    // Resident memory is back, give or take less than half the images
    // (freed read-back rows may stay with the allocator), before any frame
    // draws again (the driver holds a pass's attachments until a later pass
    // draws into its own), and after the next frame.
    EXPECT_LT(test::resident_bytes(), before + (size_t{64} << 20));
    draws[draw_slot::color] = 0.5f;
    ASSERT_TRUE(renderer->render_frame(identity_header(), draws, {}, {}, state_, 1.0f));
    EXPECT_LT(test::resident_bytes(), before + (size_t{64} << 20));
}

TEST_F(FramePasses, BloomAddsItsTwelvePassesAndWorksAtTheRenderSize) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> head = identity_header();
    head[header_slot::bloom_strength] = 1.0f;
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 0.5f, {1, 1, 1, 1}, 0});
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->draw_calls, 1u + 12u);
    EXPECT_EQ(renderer->bloom().size(), (std::array<uint32_t, 2>{64, 48}));
    // The glow reaches past the quad (x 24..40 of 64).
    FramePixels frame = renderer->read_frame_pixels();
    EXPECT_GT(pixel(frame, 20, 24)[0], 0);
    EXPECT_EQ(pixel(frame, 32, 24)[0], 255);

    // Below full scale bloom composites straight into the frame: no upscale.
    renderer->set_render_scale(0.5f);
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->draw_calls, 1u + 12u);
    EXPECT_EQ(renderer->bloom().size(), (std::array<uint32_t, 2>{32, 24}));
    EXPECT_EQ(renderer->read_frame_pixels().width, 64u);
    EXPECT_EQ(pixel(renderer->read_frame_pixels(), 32, 24)[0], 255);
}

TEST_F(FramePasses, TheColourGradeNeedsAContrastAboveZero) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {0.8f, 0.2f, 0.1f, 1}, 0});
    auto frame_with_grade = [&](std::array<float, 4> grade) {
        std::vector<float> head = identity_header();
        head[header_slot::bloom_strength] = 0.5f;
        head[header_slot::bloom_threshold] = 1.0f;
        for (size_t k = 0; k < 4; ++k) head[header_slot::grade + k] = grade[k];
        EXPECT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
        return renderer->read_frame_pixels();
    };
    const FramePixels ungraded = frame_with_grade({0, 0, 0, 0});
    EXPECT_EQ(frame_with_grade({0, 0.2f, 1, 0.3f}).rgba, ungraded.rgba);
    // Contrast 1 and no saturation: grey, as bright as the colour's luminance.
    const std::vector<uint8_t> grey = pixel(frame_with_grade({1, 0, 0, 0}), 32, 24);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    const std::vector<uint8_t> colour = pixel(ungraded, 32, 24);
    EXPECT_NEAR(grey[0], 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2], 1.5);
}

TEST_F(FramePasses, AmbientOcclusionAddsThreePassesAtHalfTheRenderSize) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    std::vector<float> head = identity_header();
    head[header_slot::ssao_on] = 1.0f;
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 1.0f, {1, 1, 1, 1}, 0});
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->draw_calls, 1u + 3u);
    EXPECT_EQ(renderer->ssao().target_size(), (std::array<uint32_t, 2>{32, 24}));
    EXPECT_FALSE(renderer->targets_changed);

    // A new render scale rebuilds the targets on the next frame with
    // ambient occlusion, not before.
    renderer->set_render_scale(0.5f);
    head[header_slot::ssao_on] = 0.0f;
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    EXPECT_TRUE(renderer->targets_changed);
    EXPECT_EQ(renderer->ssao().target_size(), (std::array<uint32_t, 2>{32, 24}));
    head[header_slot::ssao_on] = 1.0f;
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(renderer->draw_calls, 1u + 3u + 1u);  // and the upscale
    EXPECT_EQ(renderer->ssao().target_size(), (std::array<uint32_t, 2>{16, 12}));
}

TEST_F(FramePasses, LampsLightThroughTheClustersWhenTheFrameHasAny) {
    auto renderer = make_renderer();
    ASSERT_TRUE(renderer);
    // A lit quad with no light but one lamp: in the header (nearest eight)
    // or in the lamp list (clusters), never both.
    std::vector<float> draws;
    append_record(draws, {{0, 0, 0.5f}, 2.0f, {1, 1, 1, 1}, draw_flag::LIT});
    std::vector<float> lamp(lamp_record_floats, 0.0f);
    lamp[lamp_slot::position + 2] = 0.7f;  // on the side the quad's normal faces
    for (size_t k = 0; k < 3; ++k) lamp[lamp_slot::color + k] = 3.0f;
    lamp[lamp_slot::decay] = 2.0f;
    lamp[lamp_slot::cos_outer] = -2.0f;

    std::vector<float> head = identity_header();
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, lamp, state_, 1.0f));
    const std::vector<uint8_t> clustered = pixel(renderer->read_frame_pixels(), 32, 24);
    EXPECT_GT(clustered[0], 100);

    std::copy(lamp.begin(), lamp.end(), head.begin() + header_slot::lights);
    head[header_slot::light_count] = 1;
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, {}, state_, 1.0f));
    EXPECT_EQ(pixel(renderer->read_frame_pixels(), 32, 24), clustered);
    // With lamps in the list the header's lamps are not used.
    head[header_slot::light_count] = 1;
    std::vector<float> dark = lamp;
    for (size_t k = 0; k < 3; ++k) dark[lamp_slot::color + k] = 0.0f;
    ASSERT_TRUE(renderer->render_frame(head, draws, {}, dark, state_, 1.0f));
    EXPECT_EQ(pixel(renderer->read_frame_pixels(), 32, 24)[0], 0);
}

}  // namespace
}  // namespace qz
