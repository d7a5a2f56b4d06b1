// Frames in which only canvases changed, over a scene of the clear colour:
// only the areas of the frame that their changes reach are drawn again and
// put into the window. Each such frame looks as the whole frame does, in
// the frame texture and in the window; frames that change anything else
// are drawn whole.

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "frame_fixture.h"
#include "gfx/renderer.h"
#include "gpu/render_pass.h"
#include "gpu/window_image.h"
#include "renderer_fixture.h"
#include "support/canvas_programs.h"
#include "support/private_display.h"
#include "support/temp_dir.h"
#include "support/window_pixels.h"

namespace qz {
namespace {

using test::layer_list;

// The window is 640 by 480 pixels, so the second area of the parts test, {600, 450, 40, 30}, ends
// exactly at the window's far corner.
constexpr int window_width = 640, window_height = 480;
// Each program is drawn for 12 frames, and at least 12 / 2 = 6 of them must be drawn in part or
// kept whole.
constexpr int frames = 12;
// Id of the translucent veil canvas, laid at half opacity over each program's canvas 1; it is
// dropped along with id 1 before each program so no texture carries over.
constexpr uint32_t veil_canvas = 9;

// Renders through the RendererTest's renderer and window with a header, draw list and layer list
// of its own, on an X display that only this suite uses.
class ChangedAreas : public test::RendererTest {
protected:
    // The windows of tests running beside it would show in what is read back
    // from a shared X server: the suite has one of its own.
    static void SetUpTestSuite() {
        // Remembers the display in use so that TearDownTestSuite can put it back.
        if (const char* shared = std::getenv("DISPLAY")) shared_display_ = shared;
        display_ = new test::PrivateDisplay();
        // SDL is shut down before DISPLAY changes, so the next SDL start reads the new display
        // name.
        SDL_Quit();
        // If the private display failed to start, DISPLAY is left as it was; the tests that assert
        // display_->ok() then fail.
        if (display_->ok()) setenv("DISPLAY", display_->name().c_str(), 1);
    }
    static void TearDownTestSuite() {
        SDL_Quit();
        if (shared_display_) setenv("DISPLAY", shared_display_->c_str(), 1);
        delete display_;
    }

    ChangedAreas() : RendererTest(window_width, window_height) {
        // Background colour slots in order red, green, blue: 0.2, 0.05, 0.4.
        head_[header_slot::background] = 0.2f;
        head_[header_slot::background + 1] = 0.05f;
        head_[header_slot::background + 2] = 0.4f;
    }

    // Draws the fixture's header and draw list with the given layer list at scale 1.0, and returns
    // false if the frame could not be rendered.
    bool render(NativeState& native, const std::vector<float>& layers) {
        return renderer_->render_frame(head_, draws_, layers, {}, native, 1.0f);
    }

    // A translucent canvas drawn once, over part of the others.
    static void draw_veil(NativeState& native) {
        // A 60 by 40 canvas: the top 60 by 20 is green and the bottom 60 by 20 is white.
        render_canvas(native, veil_canvas, 60, 40, R"([["fs","#40ff80"],["fr",0,0,60,20],["fs","#ffffff"],["fr",0,20,60,20]])");
    }

    std::vector<float> head_ = test::identity_header();
    std::vector<float> draws_;
    // Layer list of the drawn-whole test; each case can alter it, so it is rebuilt every time.
    std::vector<float> layers_;
    static inline test::PrivateDisplay* display_ = nullptr;
    static inline std::optional<std::string> shared_display_;
};

// With llvmpipe the window takes parts of a frame: they land where they are
// in the texture, and the rest of the window stays.
TEST_F(ChangedAreas, PartsOfAFrameGoStraightIntoTheWindow) {
    ASSERT_TRUE(display_->ok());
    // Puts texture areas straight into the fixture's window.
    std::optional<gpu::WindowImage> image = gpu::WindowImage::for_window(window_.get());
    ASSERT_TRUE(image.has_value());
    gpu::TextureDesc desc;
    desc.width = window_width;
    desc.height = window_height;
    desc.usage = gpu::texture_render_attachment | gpu::texture_copy_src;
    gpu::Texture frame(desc);
    const std::vector<gpu::TextureArea> whole{{0, 0, window_width, window_height}};
    // An area of 10 by 4 at (3, 5), and an area of 40 by 30 running to (640, 480).
    const std::vector<gpu::TextureArea> parts{{3, 5, 10, 4}, {600, 450, 40, 30}};
    // The frame is cleared to blue-grey and put whole, then cleared to orange and only the two
    // parts are put.
    for (const auto& [colour, areas] : {std::pair{std::array<double, 4>{0.2, 0.4, 0.6, 1}, whole},
                                        std::pair{std::array<double, 4>{1, 0.5, 0, 1}, parts}}) {
        gpu::RenderPassDesc pass_desc;
        pass_desc.color = gpu::ColorAttachment{frame.view(), std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store, colour};
        gpu::RenderPass(pass_desc).end();
        image->put(frame, areas);
    }
    const std::vector<uint8_t> shown = test::window_pixels(window_.get());
    ASSERT_EQ(shown.size(), size_t{window_width} * window_height * 4);
    const auto at = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = shown.data() + (size_t{y} * window_width + x) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // 0.2, 0.4, 0.6 times 255 gives 51, 102, 153; orange's 0.5 times 255 is 127.5, which reads
    // back as 128.
    const std::array<int, 3> before{51, 102, 153}, after{255, 128, 0};
    EXPECT_EQ(at(0, 0), before);
    // The first area covers x 3 to 12 and y 5 to 8: (12, 8) is its last pixel, while (13, 8) and
    // (12, 9) lie just outside it.
    EXPECT_EQ(at(3, 5), after);
    EXPECT_EQ(at(12, 8), after);
    EXPECT_EQ(at(13, 8), before);
    EXPECT_EQ(at(12, 9), before);
    EXPECT_EQ(at(600, 450), after);
    // (639, 479) is the last pixel of the second area; (599, 479) lies just left of it.
    EXPECT_EQ(at(639, 479), after);
    EXPECT_EQ(at(599, 479), before);
}

TEST_F(ChangedAreas, EveryFrameOfEveryProgramLooksAsTheWholeFrameDoes) {
    ASSERT_TRUE(display_->ok());
    for (const test::CanvasProgram& program : test::canvas_programs()) {
        for (uint32_t id : {1u, veil_canvas}) renderer_->drop_texture(id);
        for (const test::SourceCanvas& source : test::source_canvases) renderer_->drop_texture(source.id);
        NativeState native;
        draw_veil(native);
        const auto w = static_cast<float>(program.width), h = static_cast<float>(program.height);
        // Each entry is id, x, y, width, height, opacity: the program's canvas at (3, 2) fully
        // opaque, and the 60 by 40 veil at (20, 10) at half opacity.
        const std::vector<float> layers = layer_list({{1, 3, 2, w, h, 1}, {veil_canvas, 20, 10, 60, 40, 0.5f}});
        int frames_in_part = 0;
        for (int f = 0; f < frames; ++f) {
            test::render_program_frame(native, 1, program, f);
            ASSERT_TRUE(render(native, layers));
            // A frame counts as partial if the renderer kept the last image or redrew some areas.
            if (renderer_->frame_kept || renderer_->redrawn_areas > 0) ++frames_in_part;
            const FramePixels drawn = renderer_->read_frame_pixels();
            // After a partial draw, the window must already equal the whole frame texture.
            ASSERT_EQ(test::window_pixels(window_.get()), drawn.rgba) << program.name << ", frame " << f << ": the window";
            // The same frame drawn whole.
            renderer_->forget_presented_frame();
            // Forgetting the presented frame forces this render to draw the frame whole, which
            // redrawn_areas of 0 confirms.
            ASSERT_TRUE(render(native, layers));
            ASSERT_EQ(renderer_->redrawn_areas, 0u);
            const FramePixels whole = renderer_->read_frame_pixels();
            ASSERT_EQ(drawn.rgba, whole.rgba) << program.name << ", frame " << f;
        }
        // After the last frame, the window must still match the frame texture.
        EXPECT_EQ(test::window_pixels(window_.get()), renderer_->read_frame_pixels().rgba) << program.name << ": the window, whole";
        // Drawn in part, or kept when nothing changed.
        EXPECT_GE(frames_in_part, frames / 2) << program.name;
    }
}

TEST_F(ChangedAreas, FramesThatChangeMoreThanCanvasesAreDrawnWhole) {
    const test::TempDir folder;
    struct Case {
        const char* what;
        // True when the second frame is expected to be drawn in part.
        std::function<void(NativeState&)> change;  // besides the small canvas's square
        bool in_part;
    };
    // Each case changes one thing beside moving the square; only the first changes nothing else.
    const Case cases[] = {
        {"only the square moved", [](NativeState&) {}, true},
        {"a draw record",
         [&](NativeState&) { test::append_record(draws_, {{0, 0, 0.5f}, 1.0f, {1, 0, 0, 1}, 0}); },
         false},
        {"the sky", [&](NativeState&) { head_[header_slot::has_sky] = 1; }, false},
        {"the render scale", [&](NativeState&) { renderer_->set_render_scale(0.5f); }, false},
        {"a screenshot",
         [&](NativeState&) { renderer_->screenshot_request = folder.path() + "/shot.png"; }, false},
        {"the layer list", [&](NativeState&) { layers_[1 + 6 + 1] = 11; }, false},
        {"the window-sized canvas (at opacity 0) too",
         [](NativeState& native) {
             // Canvas 2 is on the layer list at opacity 0, but any change to it still forces a
             // whole frame.
             render_canvas(native, 2, 640, 480, R"([["fs","#654321"],["fr",0,0,640,480]])");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything the cases change is reset, so every case starts from the same first frame.
        for (uint32_t id : {1u, 2u}) renderer_->drop_texture(id);
        renderer_->update_geometry(test::unit_quad());
        renderer_->set_render_scale(1.0f);
        head_[header_slot::has_sky] = 0;
        draws_.clear();
        // A window-sized canvas 2 at opacity 0, and a 100 by 80 canvas 1 at (10, 10).
        layers_ = layer_list({{2, 0, 0, 640, 480, 0}, {1, 10, 10, 100, 80, 1}});
        NativeState native;
        render_canvas(native, 2, 640, 480, R"([["fs","#123456"],["fr",0,0,640,480]])");
        // The orange 10 by 10 square starts at (20, 20) on black.
        render_canvas(native, 1, 100, 80, R"([["fs","#000"],["fr",0,0,100,80],["fs","#f80"],["fr",20,20,10,10]])");
        ASSERT_TRUE(render(native, layers_));
        // The change lands between the two frames.
        c.change(native);
        // The square moves from x 20 to 30; this canvas change alone would allow a partial draw.
        render_canvas(native, 1, 100, 80, R"([["fs","#000"],["fr",0,0,100,80],["fs","#f80"],["fr",30,20,10,10]])");
        ASSERT_TRUE(render(native, layers_));
        EXPECT_EQ(renderer_->redrawn_areas > 0, c.in_part);
    }
}

TEST_F(ChangedAreas, AFrameWhoseChangesShowNowhereKeepsItsImage) {
    NativeState native;
    render_canvas(native, 1, 40, 40, R"([["fs","red"],["fr",0,0,40,40]])");
    // Canvas 3 is drawn but never placed on the layer list.
    render_canvas(native, 3, 40, 40, R"([["fs","red"],["fr",0,0,40,40]])");
    const std::vector<float> layers = layer_list({{1, 0, 0, 40, 40, 1}});
    ASSERT_TRUE(render(native, layers));
    // Draw calls after the first frame; a kept frame adds none.
    const uint32_t calls = renderer_->draw_calls;
    // A canvas that is not on screen changes.
    render_canvas(native, 3, 40, 40, R"([["fs","blue"],["fr",0,0,40,40]])");
    ASSERT_TRUE(render(native, layers));
    EXPECT_TRUE(renderer_->frame_kept);
    EXPECT_EQ(renderer_->draw_calls, calls);
}

}  // namespace
}  // namespace qz
