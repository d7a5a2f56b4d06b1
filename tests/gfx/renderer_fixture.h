#pragma once
// A renderer on a window of its own, for the renderer's tests under Xvfb,
// frames of an empty (black) scene with a layer list, and the layer lists
// and pixels of those frames.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "../gpu/gl_window.h"
#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "script/script_runtime.h"

namespace qz::test {

// One layer as the script writes it: canvas id, left, top, width, height,
// opacity.
using Layer = std::array<float, 6>;

// A layer list as the script fills it: the count (that of the layers unless
// given), then the layers.
inline std::vector<float> layer_list(const std::vector<Layer>& layers, std::optional<float> count = std::nullopt) {
    std::vector<float> list(layers_floats, 0.0f);
    list[0] = count.value_or(static_cast<float>(layers.size()));
    for (size_t k = 0; k < layers.size(); ++k)
        for (size_t i = 0; i < 6; ++i) list[1 + 6 * k + i] = layers[k][i];
    return list;
}

class RendererTest : public ::testing::Test {
protected:
    RendererTest(int width, int height) : window_(width, height) {}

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

    // Pixel (x, y) of a frame as RGB.
    static std::array<int, 3> rgb_at(const FramePixels& frame, uint32_t x, uint32_t y) {
        const uint8_t* p = frame.rgba.data() + (size_t{y} * frame.width + x) * 4;
        return {p[0], p[1], p[2]};
    }

    GlWindow window_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace qz::test
