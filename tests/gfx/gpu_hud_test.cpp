// The GPU heads-up display under Xvfb against the CPU raster it replaces:
// every frame of the animated canvas programs drawn from recorded pictures
// looks as the same canvas rasterized on the CPU and shown as a texture.
// Also the atlas's limits, the sources of drawImage and the instance
// buffers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../gpu/gl_window.h"
#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "support/canvas_programs.h"

namespace qz {
namespace {

constexpr int window_width = 400, window_height = 300;
constexpr int frames = 16;

std::vector<float> one_layer(uint32_t id, float w, float h, float opacity = 1, float left = 0) {
    std::vector<float> list(385, 0.0f);
    list[0] = 1;
    const float layer[] = {static_cast<float>(id), left, 0, w, h, opacity};
    std::copy(std::begin(layer), std::end(layer), list.begin() + 1);
    return list;
}

class GpuHudFrames : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("QZ_OFFSCREEN");
        unsetenv("QZ_RSCALE");
        auto created = Renderer::create(window_.get(), true);
        ASSERT_TRUE(created.ok()) << created.error();
        renderer_ = std::move(created).value();
    }

    FramePixels frame(NativeState& native, const std::vector<float>& layers) {
        std::vector<float> head(frame_header_floats, 0.0f);
        EXPECT_TRUE(renderer_->render_frame(head, {}, layers, {}, native, 1.0f));
        return renderer_->read_frame_pixels();
    }

    // The first pixel of the w × h corner further apart than ±1 in a
    // channel, as text; empty when the frames agree.
    static std::string first_difference(const FramePixels& a, const FramePixels& b, uint32_t w, uint32_t h) {
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* p = a.rgba.data() + (size_t{y} * a.width + x) * 4;
                const uint8_t* q = b.rgba.data() + (size_t{y} * b.width + x) * 4;
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(p[c] - q[c]) > 1) {
                        return std::string("(") + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p[0]) + "," +
                               std::to_string(p[1]) + "," + std::to_string(p[2]) + " against " + std::to_string(q[0]) +
                               "," + std::to_string(q[1]) + "," + std::to_string(q[2]);
                    }
                }
            }
        }
        return {};
    }

    test::GlWindow window_{window_width, window_height};
    std::unique_ptr<Renderer> renderer_;
};

void send_frame(NativeState& native, uint32_t id, const test::CanvasProgram& program, int frame) {
    for (const auto& [source, batch] : program.sources(frame)) {
        render_canvas(native, source, source == test::sprite_canvas ? 16 : 32, 16, batch);
    }
    render_canvas(native, id, program.width, program.height, program.frame(frame));
}

TEST_F(GpuHudFrames, EveryFrameOfEveryProgramLooksAsTheCpuRasterDoes) {
    for (const test::CanvasProgram& program : test::canvas_programs()) {
        // The same program on two canvases: one the heads-up display may
        // draw, one always rasterized.
        // Each program starts with fresh tables: the textures of the last
        // one's canvases go.
        for (uint32_t id : {1u, 2u, test::sprite_canvas, test::sheet_canvas}) renderer_->drop_texture(id);
        NativeState hud;
        NativeState cpu;
        cpu.gpu_hud_allowed = false;
        const auto w = static_cast<float>(program.width), h = static_cast<float>(program.height);
        int hud_frames = 0;
        for (int f = 0; f < frames; ++f) {
            send_frame(hud, 1, program, f);
            send_frame(cpu, 2, program, f);
            if (hud.canvas_table.at(1).hud_ops) ++hud_frames;
            const FramePixels drawn = frame(hud, one_layer(1, w, h));
            const FramePixels reference = frame(cpu, one_layer(2, w, h));
            const std::string difference = first_difference(drawn, reference, program.width, program.height);
            ASSERT_TRUE(difference.empty()) << program.name << ", frame " << f << ": " << difference;
        }
        if (program.deferrable) {
            EXPECT_GE(hud_frames, frames / 2) << program.name;
        } else {
            EXPECT_EQ(hud_frames, 0) << program.name;
        }
    }
}

}  // namespace
}  // namespace qz
