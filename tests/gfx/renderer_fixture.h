#pragma once
// A renderer on a window of its own, for the renderer's tests under Xvfb,
// and frames of an empty (black) scene with a layer list.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../gpu/gl_window.h"
#include "canvas/native_state.h"
#include "gfx/renderer.h"

namespace qz::test {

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

    GlWindow window_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace qz::test
