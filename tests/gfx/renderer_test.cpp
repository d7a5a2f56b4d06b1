// The renderer under Xvfb: set-up, the clear-and-present frame, off-screen
// frames, render scale, geometry updates and the no-GPU path.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "../gpu/gl_window.h"
#include "gfx/renderer.h"
#include "canvas/native_state.h"
#include "script/native_state.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

// The header is all zeros except the three consecutive background slots.
std::vector<float> header_with_background(float r, float g, float b) {
    std::vector<float> head(frame_header_floats, 0.0f);
    head[header_slot::background] = r;
    head[header_slot::background + 1] = g;
    head[header_slot::background + 2] = b;
    return head;
}

// This applies the sRGB transfer curve and rounds to a byte. For example, 0.5 encodes to 0.7354,
// and 0.7354 × 255 = 187.5, which rounds to 188.
uint8_t encoded_byte(double c) {
    double e = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(e * 255.0));
}

// On failure it records a non-fatal failure and returns null, so callers must ASSERT on the
// pointer before using it.
std::unique_ptr<Renderer> make_renderer(SDL_Window* window) {
    auto renderer = Renderer::create(window, true);
    EXPECT_TRUE(renderer.ok()) << renderer.error();
    return renderer.ok() ? std::move(renderer).value() : nullptr;
}

class RendererTest : public ::testing::Test {
protected:
    // Both variables are cleared before and after each test, so a value set by one test cannot
    // change the renderer another test creates.
    void SetUp() override {
        unsetenv("QZ_OFFSCREEN");
        unsetenv("QZ_RSCALE");
    }
    void TearDown() override {
        unsetenv("QZ_OFFSCREEN");
        unsetenv("QZ_RSCALE");
    }
    // The whole read-back must equal the encoded background (0.5, 0.25, 0) with alpha 255.
    // Mismatching bytes are counted so that one failure reports them all, rather than one failure
    // per byte.
    void expect_cleared(const Renderer& renderer, uint32_t width, uint32_t height) {
        FramePixels pixels = renderer.read_frame_pixels();
        ASSERT_EQ(pixels.width, width);
        ASSERT_EQ(pixels.height, height);
        ASSERT_EQ(pixels.rgba.size(), size_t{width} * height * 4);
        const uint8_t expected[4] = {encoded_byte(0.5), encoded_byte(0.25), 0, 255};
        size_t wrong = 0;
        for (size_t i = 0; i < pixels.rgba.size(); ++i) wrong += pixels.rgba[i] != expected[i % 4];
        EXPECT_EQ(wrong, 0u) << "first pixel " << int(pixels.rgba[0]) << " " << int(pixels.rgba[1]) << " "
                             << int(pixels.rgba[2]);
    }
    test::GlWindow window_{64, 48};
};

// A freshly created renderer matches the 64 × 48 window at scale 1, and it reports its targets as
// changed. Every pipeline key uses 4 samples and no culling. Each key's depth write, compare
// function, bias and blending follow its bits. Each pipeline has two vertex buffers, and the
// second has a stride of 160 bytes.
TEST_F(RendererTest, SetsUpEveryPipelineAtTheWindowSize) {
    auto renderer = make_renderer(window_.get());
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->surface_format(), gpu::TextureFormat::Rgba8Unorm);
    EXPECT_EQ(renderer->surface_config().width, 64u);
    EXPECT_EQ(renderer->surface_config().height, 48u);
    EXPECT_EQ(renderer->render_width(), 64u);
    EXPECT_EQ(renderer->render_height(), 48u);
    EXPECT_EQ(renderer->render_scale(), 1.0f);
    EXPECT_FALSE(renderer->has_low_res_target());
    EXPECT_FALSE(renderer->offscreen());
    EXPECT_TRUE(renderer->targets_changed);
    for (uint8_t key = 0; key < pipeline_key_count; ++key) {
        const auto& desc = renderer->scene_pipeline(key).desc();
        EXPECT_EQ(desc.sample_count, 4u);
        EXPECT_EQ(desc.cull, gpu::CullMode::none);
        ASSERT_TRUE(desc.depth.has_value());
        EXPECT_EQ(desc.depth->write, (key & 4) == 0);
        EXPECT_EQ(desc.depth->compare,
                  (key & 8) != 0 ? gpu::CompareFunction::always : gpu::CompareFunction::less_equal);
        EXPECT_EQ(desc.depth->bias, (key & 16) != 0 ? -2 : 0);
        EXPECT_EQ(desc.blend.has_value(), (key & 3) != 0);
        EXPECT_EQ(desc.buffers.size(), 2u);
        EXPECT_EQ(desc.buffers[1].stride, 160u);
    }
}

// One presented frame counts as frame 1.
TEST_F(RendererTest, ClearsToTheEncodedBackgroundAndPresents) {
    auto renderer = make_renderer(window_.get());
    ASSERT_TRUE(renderer);
    auto head = header_with_background(0.5f, 0.25f, 0.0f);
    EXPECT_TRUE(renderer->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f));
    EXPECT_EQ(renderer->frame_counter, 1u);
    EXPECT_GE(renderer->acquire_ms, 0.0);
    expect_cleared(*renderer, 64, 48);
}

// Off screen, acquire_ms stays 0.0. A hidden window still gives a rendered frame, because no
// window surface is used.
TEST_F(RendererTest, OffscreenFramesClearTheOffscreenTarget) {
    setenv("QZ_OFFSCREEN", "1", 1);
    auto renderer = make_renderer(window_.get());
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(renderer->offscreen());
    auto head = header_with_background(0.5f, 0.25f, 0.0f);
    EXPECT_TRUE(renderer->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f));
    EXPECT_EQ(renderer->acquire_ms, 0.0);
    expect_cleared(*renderer, 64, 48);
    SDL_HideWindow(window_.get());  // off screen the window's state does not matter
    EXPECT_TRUE(renderer->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f));
    SDL_ShowWindow(window_.get());
}

// The request is consumed by the frame and announced on stdout. The PNG has the frame's size, the
// encoded background, and alpha 255.
TEST_F(RendererTest, AScreenshotRequestWritesTheFrameAsAnOpaquePng) {
    setenv("QZ_OFFSCREEN", "1", 1);
    auto renderer = make_renderer(window_.get());
    ASSERT_TRUE(renderer);
    test::TempDir folder;
    const std::string path = folder.path() + "/shot.png";
    renderer->screenshot_request = path;
    auto head = header_with_background(0.5f, 0.25f, 0.0f);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(renderer->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "снимок: " + path + " (64×48)\n");
    EXPECT_FALSE(renderer->screenshot_request.has_value());
    auto image = test::read_png(path);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 64u);
    EXPECT_EQ(image->height, 48u);
    const uint8_t* corner = image->pixel(63, 47);
    EXPECT_EQ(corner[0], encoded_byte(0.5));
    EXPECT_EQ(corner[1], encoded_byte(0.25));
    EXPECT_EQ(corner[3], 255);
}

// A write failure goes to stderr, starting with the path. The frame still succeeds and the request
// is still cleared, so it is not retried.
TEST_F(RendererTest, AScreenshotThatCannotBeWrittenIsStillTaken) {
    auto renderer = make_renderer(window_.get());
    ASSERT_TRUE(renderer);
    renderer->screenshot_request = "/nonexistent-folder/shot.png";
    std::vector<float> head(frame_header_floats, 0.0f);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(renderer->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("снимок: /nonexistent-folder/shot.png: "),
              std::string::npos);
    EXPECT_FALSE(renderer->screenshot_request.has_value());
}

// A hidden window makes render_frame return false and leaves the screenshot request pending. The
// counter reaching 2 after one later successful frame shows that the refused frame was counted
// too.
TEST_F(RendererTest, AHiddenWindowPresentsNothing) {
    auto renderer = make_renderer(window_.get());
    ASSERT_TRUE(renderer);
    SDL_HideWindow(window_.get());
    auto head = header_with_background(0.5f, 0.25f, 0.0f);
    renderer->screenshot_request = "/nonexistent-folder/shot.png";
    EXPECT_FALSE(renderer->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f));
    EXPECT_TRUE(renderer->screenshot_request.has_value());  // waits for a frame that renders
    renderer->screenshot_request.reset();
    SDL_ShowWindow(window_.get());
    EXPECT_TRUE(renderer->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f));
    EXPECT_EQ(renderer->frame_counter, 2u);
}

// The scene renders at 32 × 24, but the read-back is the full 64 × 48 and entirely background.
// This shows the low-resolution image is scaled up to fill the frame.
TEST_F(RendererTest, ALowRenderScaleStillFillsTheWholeFrame) {
    setenv("QZ_RSCALE", "0.5", 1);
    auto renderer = make_renderer(window_.get());
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->render_width(), 32u);
    EXPECT_EQ(renderer->render_height(), 24u);
    auto head = header_with_background(0.5f, 0.25f, 0.0f);
    EXPECT_TRUE(renderer->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f));
    expect_cleared(*renderer, 64, 48);
}

TEST_F(RendererTest, RenderScaleFromTheEnvironment) {
    struct Case {
        const char* value;
        float scale;
        bool low_res;
    };
    // Values below 0.4 are raised to 0.4. Values within a hundredth of 1 become 1. Text that isn't
    // a number, NaN and values above 1 all give 1. A low-resolution target exists only when the
    // scale is below 1.
    for (Case c : {Case{"0.2", 0.4f, true}, {"0.995", 1.0f, false}, {"abc", 1.0f, false}, {"0.75", 0.75f, true},
                   {"nan", 1.0f, false}, {"3", 1.0f, false}}) {
        setenv("QZ_RSCALE", c.value, 1);
        auto renderer = make_renderer(window_.get());
        ASSERT_TRUE(renderer);
        EXPECT_EQ(renderer->render_scale(), c.scale) << c.value;
        EXPECT_EQ(renderer->has_low_res_target(), c.low_res) << c.value;
    }
}

// A change of less than 0.01 from the current scale is ignored and leaves targets_changed false.
// 0.9995 is accepted coming from 0.95, but 64 × 0.9995 rounds to 64, so no low-resolution target
// is made. 0.1 is raised to 0.4, and NaN leaves the scale as it was.
TEST_F(RendererTest, SetRenderScaleMovesOnlyBeyondOneHundredth) {
    auto renderer = make_renderer(window_.get());
    ASSERT_TRUE(renderer);
    renderer->targets_changed = false;
    renderer->set_render_scale(0.9985f);
    EXPECT_EQ(renderer->render_scale(), 1.0f);
    EXPECT_FALSE(renderer->targets_changed);
    renderer->set_render_scale(0.95f);
    EXPECT_EQ(renderer->render_scale(), 0.95f);
    EXPECT_TRUE(renderer->has_low_res_target());
    EXPECT_EQ(renderer->render_width(), 61u);  // 64 × 0.95 = 60.8
    renderer->set_render_scale(0.9995f);
    EXPECT_EQ(renderer->render_scale(), 0.9995f);
    EXPECT_FALSE(renderer->has_low_res_target());
    renderer->set_render_scale(0.1f);
    EXPECT_EQ(renderer->render_scale(), 0.4f);
    renderer->set_render_scale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(renderer->render_scale(), 0.4f);
}

// A zero height becomes 1. The render size is the surface size times 0.5, but still at least 1:
// 100 gives 50, and 1 gives 1.
TEST_F(RendererTest, ResizeReconfiguresTheSurfaceAndTheTargets) {
    auto renderer = make_renderer(window_.get());
    ASSERT_TRUE(renderer);
    renderer->set_render_scale(0.5f);
    renderer->resize(100, 0);
    EXPECT_EQ(renderer->surface_config().width, 100u);
    EXPECT_EQ(renderer->surface_config().height, 1u);
    EXPECT_EQ(renderer->render_width(), 50u);
    EXPECT_EQ(renderer->render_height(), 1u);
}

// Every vertex is 11 floats of 0.5, and the indices cycle through the vertices.
PendingGeometry geometry(uint32_t id, size_t vertices, size_t indices) {
    PendingGeometry pending;
    pending.id = id;
    pending.vertices.assign(vertices * 11, 0.5f);
    for (size_t i = 0; i < indices; ++i) pending.indices.push_back(static_cast<uint32_t>(i % vertices));
    return pending;
}

// Four vertices do not fit the first buffer, so it grows to more than they need. Going back down
// to three vertices reuses the same buffer and keeps its larger capacity.
TEST_F(RendererTest, GeometryBuffersGrowByHalfAgainAndAreRewrittenInPlace) {
    auto renderer = make_renderer(window_.get());
    ASSERT_TRUE(renderer);
    renderer->update_geometry(geometry(1, 3, 3));
    const GeometryRecord* record = renderer->geometries().find(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->vertex_capacity, 144u);
    EXPECT_EQ(record->index_capacity, 16u);
    EXPECT_EQ(record->index_count, 3u);

    renderer->update_geometry(geometry(1, 4, 4));
    record = renderer->geometries().find(1);
    EXPECT_EQ(record->vertex_capacity, 272u);
    EXPECT_EQ(record->index_capacity, 32u);
    EXPECT_EQ(record->index_count, 4u);
    auto vertex_buffer = record->vertex_buffer.name();

    renderer->update_geometry(geometry(1, 3, 3));
    record = renderer->geometries().find(1);
    EXPECT_EQ(record->vertex_buffer.name(), vertex_buffer);  // in place
    EXPECT_EQ(record->vertex_capacity, 272u);
    EXPECT_EQ(record->index_count, 3u);

    // A geometry with no indices is still stored, with an index count of 0.
    renderer->update_geometry(geometry(2, 3, 0));
    ASSERT_NE(renderer->geometries().find(2), nullptr);
    EXPECT_EQ(renderer->geometries().find(2)->index_count, 0u);

    // Empty vertex data removes a stored id. For an unknown id it changes nothing.
    renderer->update_geometry(PendingGeometry{7, {}, {}});  // not stored: nothing happens
    EXPECT_EQ(renderer->geometries().size(), 2u);
    renderer->update_geometry(PendingGeometry{1, {}, {}});
    EXPECT_EQ(renderer->geometries().find(1), nullptr);
    EXPECT_EQ(renderer->geometries().size(), 1u);
}

// This window is made without the OpenGL flag, so creation fails with an error starting "surface:
// ".
TEST_F(RendererTest, AWindowWithoutOpenGlHasNoSurface) {
    SDL_Window* plain = SDL_CreateWindow("plain", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(plain, nullptr) << SDL_GetError();
    auto renderer = Renderer::create(plain, true);
    ASSERT_FALSE(renderer.ok());
    EXPECT_EQ(renderer.error().rfind("surface: ", 0), 0u) << renderer.error();
    SDL_DestroyWindow(plain);
}

// Runs in a fresh process: Mesa reads the override when it loads.
TEST(RendererWithoutGl45, FailsWithTheNoGpuText) {
    // The threadsafe style re-runs the test binary for the child, so the version override is set
    // before the driver is loaded. Exit code 1 means creation succeeded, and only a failure exits
    // with 3.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
            test::GlWindow window(64, 48);
            auto renderer = Renderer::create(window.get(), true);
            if (renderer.ok()) std::_Exit(1);
            std::fprintf(stderr, "видеокарта: %s\n", renderer.error().c_str());
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "видеокарта: нет видеокарты: ");
}

// The renderer is destroyed after a frame, inside the child. The anchored pattern requires stderr
// to hold only "released", so any message printed during release fails the test.
TEST(RendererShutdown, ReleasingTheDeviceIsNotALoss) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                test::GlWindow window(64, 48);
                auto renderer = Renderer::create(window.get(), true);
                if (!renderer.ok()) std::_Exit(2);
                std::vector<float> head(frame_header_floats, 0.0f);
                (void)renderer.value()->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f);
            }
            std::fprintf(stderr, "released");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^released$");
}

}  // namespace
}  // namespace qz
