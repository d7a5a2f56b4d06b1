// The GPU heads-up display under Xvfb against the CPU raster it replaces:
// every frame of the animated canvas programs drawn from recorded pictures
// looks as the same canvas rasterized on the CPU and shown as a texture.
// Also the atlas's limits, the sources of drawImage and the instance
// buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "renderer_fixture.h"
#include "support/canvas_programs.h"

namespace qz {
namespace {

constexpr int window_width = 400, window_height = 300;
constexpr int frames = 16;

using test::layer_list;

class GpuHudFrames : public test::RendererTest {
protected:
    GpuHudFrames() : RendererTest(window_width, window_height) {}

    // The first pixel of the w × h corner further apart than ±1 in a
    // channel (±3 where `overlaps` is set), as text; empty when the frames
    // agree.
    static std::string first_difference(const FramePixels& a, const FramePixels& b, uint32_t w, uint32_t h,
                                        const std::vector<bool>& overlaps) {
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* p = a.rgba.data() + (size_t{y} * a.width + x) * 4;
                const uint8_t* q = b.rgba.data() + (size_t{y} * b.width + x) * 4;
                const int allowed = overlaps.empty() || !overlaps[size_t{y} * w + x] ? 1 : 3;
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(p[c] - q[c]) > allowed) {
                        return std::string("(") + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p[0]) + "," +
                               std::to_string(p[1]) + "," + std::to_string(p[2]) + " against " + std::to_string(q[0]) +
                               "," + std::to_string(q[1]) + "," + std::to_string(q[2]);
                    }
                }
            }
        }
        return {};
    }
};

// The canvas pixels (of a w × h canvas shown at `scale`, in window pixels)
// where two or more of the heads-up display's pictures are not
// transparent. There its blending of each picture over the last gives a few
// levels other than the canvas's own compositing of translucent edges.
std::vector<bool> picture_overlaps(const NativeState& native, uint32_t id, uint32_t w, uint32_t h, uint32_t scale) {
    const CanvasEntry& entry = native.canvas_table.at(id);
    if (!entry.hud_ops) return {};
    std::vector<uint8_t> count(size_t{w} * h, 0);
    for (const HudOp& op : *entry.hud_ops) {
        const Picture* picture = op.picture_key != 0 ? native.picture_cache.find(op.picture_key) : nullptr;
        if (picture == nullptr || picture->empty()) continue;
        const Pixmap& pixels = picture->pixels;
        for (uint32_t y = 0; y < pixels.height; ++y) {
            for (uint32_t x = 0; x < pixels.width; ++x) {
                const int64_t cx = op.x + int64_t{x}, cy = op.y + int64_t{y};
                if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
                if (pixels.pixels[(size_t{y} * pixels.width + x) * 4 + pixel_alpha] == 0) continue;
                uint8_t& n = count[static_cast<size_t>(cy) * w + static_cast<size_t>(cx)];
                n = static_cast<uint8_t>(std::min(n + 1, 2));
            }
        }
    }
    std::vector<bool> shown(size_t{w} * scale * h * scale, false);
    for (uint32_t y = 0; y < h * scale; ++y) {
        for (uint32_t x = 0; x < w * scale; ++x) shown[size_t{y} * w * scale + x] = count[size_t{y / scale} * w + x / scale] >= 2;
    }
    return shown;
}

TEST_F(GpuHudFrames, EveryFrameOfEveryProgramLooksAsTheCpuRasterDoes) {
    for (const test::CanvasProgram& program : test::canvas_programs()) {
        // The same program on two canvases: one the heads-up display may
        // draw (or the partial redraw when it does not), one always
        // rasterized whole.
        // Each program starts with fresh tables: the textures of the last
        // one's canvases go.
        for (uint32_t id : {1u, 2u}) renderer_->drop_texture(id);
        for (const test::SourceCanvas& source : test::source_canvases) renderer_->drop_texture(source.id);
        NativeState hud;
        NativeState cpu;
        cpu.gpu_hud_allowed = false;
        cpu.partial_allowed = false;
        // The window's corner where the canvas is shown.
        const uint32_t shown_w = program.width * program.shown_scale, shown_h = program.height * program.shown_scale;
        const auto w = static_cast<float>(shown_w), h = static_cast<float>(shown_h);
        int hud_frames = 0;
        for (int f = 0; f < frames; ++f) {
            test::render_program_frame(hud, 1, program, f);
            test::render_program_frame(cpu, 2, program, f);
            if (hud.canvas_table.at(1).hud_ops) ++hud_frames;
            const FramePixels drawn = frame(hud, layer_list({{1, 0, 0, w, h, 1}}));
            const FramePixels reference = frame(cpu, layer_list({{2, 0, 0, w, h, 1}}));
            const std::vector<bool> overlaps = picture_overlaps(hud, 1, program.width, program.height, program.shown_scale);
            const std::string difference = first_difference(drawn, reference, shown_w, shown_h, overlaps);
            ASSERT_TRUE(difference.empty()) << program.name << ", frame " << f << ": " << difference;
        }
        if (program.deferrable) {
            EXPECT_GE(hud_frames, frames / 2) << program.name;
        } else {
            EXPECT_EQ(hud_frames, 0) << program.name;
        }
    }
}

// A canvas deferred after its first frame on screen.
void deferred_canvas(NativeState& native, uint32_t w, uint32_t h, const std::string& draws) {
    const std::string batch = "[[\"cr\",0,0," + std::to_string(w) + "," + std::to_string(h) + "]," + draws + "]";
    render_canvas(native, 1, w, h, batch);
    native.canvas_table.at(1).layer_age = 3;
    render_canvas(native, 1, w, h, batch);
}

TEST_F(GpuHudFrames, CanvasesItCannotDrawExactlyAreDrawnFromTheirPixels) {
    struct Case {
        const char* what;
        uint32_t w;
        std::string draws;
        float layer_width;
        float opacity;
    };
    const Case cases[] = {
        {"a picture wider than any atlas", 4200, R"(["fs","lime"],["fr",0,10,4100,10])", 4200, 1},
        {"a layer at half opacity", 100, R"(["fs","lime"],["fr",0,10,20,10])", 100, 0.5f},
        {"a stretched layer", 100, R"(["fs","lime"],["fr",0,10,20,10])", 200, 1},
    };
    for (const Case& c : cases) {
        NativeState native;
        deferred_canvas(native, c.w, 100, c.draws);
        ASSERT_TRUE(native.canvas_table.at(1).hud_ops) << c.what;
        renderer_->drop_texture(1);
        const FramePixels shot = frame(native, layer_list({{1, 0, 0, c.layer_width, 100, c.opacity}}));
        const CanvasEntry& entry = native.canvas_table.at(1);
        EXPECT_FALSE(entry.hud_ops) << c.what;
        EXPECT_EQ(entry.hud_cooldown, hud_cooldown_batches) << c.what;
        EXPECT_GT(rgb_at(shot, 5, 15)[1], 100) << c.what;
    }
}

TEST_F(GpuHudFrames, AMissingPictureIsNotDrawnAndInstanceBuffersGrow) {
    NativeState native;
    std::string draws = R"(["fs","#ff0000"],["fr",0,0,8,8])";
    for (int i = 0; i < 1500; ++i) {
        draws += R"(,["fr",)" + std::to_string(10 + i % 380) + "," + std::to_string(20 + (i / 380) * 3) + ",1,1]";
    }
    deferred_canvas(native, 400, 300, draws);
    const uint64_t first = (*native.canvas_table.at(1).hud_ops)[0].picture_key;
    native.picture_cache.remove_unless([&](uint64_t key, const Picture&) { return key != first; });
    const FramePixels shot = frame(native, layer_list({{1, 0, 0, 400, 300, 1}}));
    EXPECT_EQ(rgb_at(shot, 4, 4), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb_at(shot, 10, 20)[0], 255);
    ASSERT_NE(renderer_->gpu_hud(), nullptr);
    EXPECT_EQ(renderer_->gpu_hud()->copy_capacity(), 2048u);
}

TEST_F(GpuHudFrames, AfterHeadsUpFramesTheTextureIsRefreshedWhole) {
    NativeState native;
    const std::string batch = R"([["cr",0,0,40,40],["fs","red"],["fr",0,0,10,10]])";
    render_canvas(native, 1, 40, 40, batch);
    frame(native, layer_list({{1, 0, 0, 40, 40, 1}}));  // drawn on the CPU: the texture is made and filled
    render_canvas(native, 1, 40, 40, batch);
    ASSERT_TRUE(native.canvas_table.at(1).hud_ops);
    frame(native, layer_list({{1, 0, 0, 40, 40, 1}}));  // drawn by the heads-up display
    // Back on the CPU, with a change marked in two rows only.
    rebuild_canvas(native, 1);
    native.canvas_table.at(1).dirty = PixelRect{0, 0, 40, 2};
    const uint64_t before = renderer_->uploaded_texels;
    frame(native, layer_list({{1, 0, 0, 40, 40, 1}}));
    EXPECT_EQ(renderer_->uploaded_texels - before, 40u * 40);
}

// A steady screen (same layer list, nothing else changing) keeps its image
// only while the deferred canvas draws the same ops.
TEST_F(GpuHudFrames, AMovedPictureReachesTheScreenInTheNextFrame) {
    NativeState native;
    const auto square_at = [](int x) {
        return R"([["cr",0,0,40,40],["fs","red"],["fr",)" + std::to_string(x) + ",0,10,10]]";
    };
    render_canvas(native, 1, 40, 40, square_at(0));
    frame(native, layer_list({{1, 0, 0, 40, 40, 1}}));
    for (int x : {0, 20, 0, 20}) {
        render_canvas(native, 1, 40, 40, square_at(x));
        ASSERT_TRUE(native.canvas_table.at(1).hud_ops) << x;
        const FramePixels shot = frame(native, layer_list({{1, 0, 0, 40, 40, 1}}));
        EXPECT_EQ(rgb_at(shot, x + 5, 5)[0], 255) << x;
        EXPECT_EQ(rgb_at(shot, 25 - x, 5)[0], 0) << x;
    }
    // The same ops again: the frame keeps its image.
    render_canvas(native, 1, 40, 40, square_at(20));
    frame(native, layer_list({{1, 0, 0, 40, 40, 1}}));
    EXPECT_TRUE(renderer_->frame_kept);
}

class GpuHudSources : public GpuHudFrames {};

TEST_F(GpuHudSources, FollowTheirCanvasAndGoWhenUnusedOrDropped) {
    NativeState native;
    render_canvas(native, 5, 8, 8, R"([["fs","lime"],["fr",0,0,8,8]])");
    deferred_canvas(native, 40, 40, R"(["di",5,0,0,8,8,4,4,8,8])");
    EXPECT_EQ(rgb_at(frame(native, layer_list({{1, 0, 0, 40, 40, 1}})), 6, 6), (std::array<int, 3>{0, 255, 0}));
    ASSERT_NE(renderer_->gpu_hud(), nullptr);
    EXPECT_EQ(renderer_->gpu_hud()->source_count(), 1u);
    renderer_->drop_texture(5);
    EXPECT_EQ(renderer_->gpu_hud()->source_count(), 0u);
    frame(native, layer_list({{1, 0, 0, 40, 40, 1}}));
    EXPECT_EQ(renderer_->gpu_hud()->source_count(), 1u);
    const std::vector<float> none = layer_list({});
    for (uint64_t i = 0; i < GpuHud::source_max_age; ++i) frame(native, none);
    EXPECT_EQ(renderer_->gpu_hud()->source_count(), 0u);
}

}  // namespace
}  // namespace qz
