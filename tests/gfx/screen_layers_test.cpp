// Screen layers under Xvfb: the layer list, the layer rectangle, canvases
// of the canvas table drawn over the frame with their opacity, and uploads
// of only the part that changed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "renderer_fixture.h"
#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "gfx/renderer.h"

namespace qz {
namespace {

using test::layer_list;

// With 64 layers, a count of 70 still reads back all 64, while a NaN or negative count reads back
// nothing. In the second list the zero-width layer of canvas 1 is left out, so canvas 2 comes
// first, its opacity of 4 clamped to 1 and canvas 3's -1 clamped to 0.
TEST(LayerList, CountsAreCappedAndLayersWithoutAreaLeftOut) {
    std::vector<test::Layer> many(64, {7, 0, 0, 10, 10, 1});
    EXPECT_EQ(read_layer_list(layer_list(many, 70)).size(), 64u);
    EXPECT_TRUE(read_layer_list(layer_list(many, NAN)).empty());
    EXPECT_TRUE(read_layer_list(layer_list(many, -3)).empty());
    const auto list = read_layer_list(layer_list({{1, 0, 0, 0, 10, 1}, {2, 0, 0, 10, 10, 4}, {3, 0, 0, 10, 10, -1}}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].canvas_id, 2u);
    EXPECT_EQ(list[0].opacity, 1.0f);
    EXPECT_EQ(list[1].opacity, 0.0f);
}

TEST(LayerList, AWindowSizedLayerCoversClipSpace) {
    const LayerEntry layer{1, 0, 0, 800, 600, 0.5f};
    // Corners go to clip space with y up: the top-left (0, 0) of an 800 × 600 window becomes (-1,
    // 1) and its bottom-right (800, 600) becomes (1, -1). The opacity follows, and three zeros
    // fill the uniform to eight floats.
    EXPECT_EQ(layer_uniform(layer, 800, 600), (std::array<float, 8>{-1, 1, 1, -1, 0.5f, 0, 0, 0}));
}

// Each changed side grows by one canvas pixel, is scaled into the frame, then grows by one frame
// pixel and is cut to the frame. In the moved case at ratio 2, column 10 becomes 9, then (10 + 9)
// × 2 = 38, then 37; column 40 becomes 41, then (10 + 41) × 2 = 102, then 103, for a width of 66.
// At x 0.5 the left edge 18.5 rounds down to 18 and the right edge 82.5 rounds up to 83.
TEST(LayerList, AChangeReachesItsImageGrownByACanvasPixelAndAFramePixel) {
    struct Case {
        const char* what;
        LayerEntry layer;
        float ratio;
        DirtyRows changed;  // y0, y1, x0, x1 of the 100 × 50 canvas
        gpu::TextureArea area;  // in a 400 × 60 frame
    };
    const Case cases[] = {
        {"pixel for pixel", {1, 0, 0, 100, 50, 1}, 1, {20, 30, 10, 40}, {8, 18, 34, 14}},
        {"at twice the pixel ratio, moved", {1, 10, 5, 100, 50, 1}, 2, {10, 20, 10, 40}, {37, 27, 66, 26}},
        {"stretched twice, at half a pixel", {1, 0.5f, 0, 200, 100, 1}, 1, {10, 20, 10, 40}, {17, 17, 67, 26}},
        {"the whole canvas, cut to the frame", {1, 0, 20, 100, 50, 1}, 1, {0, 50, 0, 100}, {0, 18, 102, 42}},
        {"beyond the frame", {1, 500, 0, 100, 50, 1}, 1, {0, 50, 0, 100}, {}},
    };
    for (const Case& c : cases) {
        // In the fourth case the bottom edge (20 + 51) + 1 = 72 is cut to the 60-row frame, giving
        // a height of 42. In the last case the layer starts at x 500, past the 400-wide frame, so
        // the area is empty.
        EXPECT_EQ(frame_area_of_change(c.layer, 100, 50, c.changed, c.ratio, 400, 60), c.area) << c.what;
    }
}

// Each test renders canvases into the canvas table of native_ and draws them as layers over an
// empty scene in a 64 × 48 frame.
class ScreenLayers : public test::RendererTest {
protected:
    ScreenLayers() : RendererTest(64, 48) {}

    // A frame with an empty scene (black) and the given layers.
    FramePixels frame(const std::vector<float>& layers) { return RendererTest::frame(native_, layers); }

    // The layer texture's pixels (BGRA) at a row.
    std::array<int, 4> texel(uint32_t id, uint32_t x, uint32_t y) {
        const LayerTexture* record = renderer_->layer_texture(id);
        EXPECT_NE(record, nullptr);
        if (record == nullptr) return {};
        const std::vector<std::byte> bytes = gpu::read_texture(record->texture);
        // The read-back is taken as tightly packed rows of width texels at four bytes each, and
        // the BGRA bytes are reordered so the result reads red, green, blue, alpha.
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + (size_t{y} * record->width + x) * 4;
        return {p[2], p[1], p[0], p[3]};
    }

    NativeState native_;
};

TEST_F(ScreenLayers, CanvasesAreDrawnInTheirRectanglesWithTheirOpacity) {
    render_canvas(native_, 1, 32, 24, R"([["fs","red"],["fr",0,0,32,24]])");
    render_canvas(native_, 2, 8, 8, R"([["fs","lime"],["fr",0,0,8,8]])");
    // Canvas 99 is not in the canvas table, so only two of the three listed layers are uploaded
    // and drawn.
    const FramePixels shot = frame(layer_list({{1, 0, 0, 32, 24, 1}, {2, 32, 24, 32, 24, 0.5f}, {99, 0, 0, 64, 48, 1}}));
    EXPECT_EQ(rgb_at(shot, 5, 5), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb_at(shot, 40, 5), (std::array<int, 3>{0, 0, 0}));
    const auto half = rgb_at(shot, 50, 40);  // stretched from 8 × 8, at half opacity
    EXPECT_EQ(half[0], 0);
    // Lime at opacity 0.5 over black gives about 255 × 0.5 ≈ 128 green.
    EXPECT_NEAR(half[1], 128, 1);
    EXPECT_EQ(renderer_->draw_calls, 2u);
    EXPECT_EQ(renderer_->layer_uploads, 2u);
    // Listed canvases had their rows taken; they count as layers for three frames.
    EXPECT_FALSE(native_.canvas_table.at(1).dirty);
    EXPECT_EQ(native_.canvas_table.at(1).layer_age, 3);
    frame(layer_list({}));
    frame(layer_list({}));
    // Listing sets the age to 3, and each frame without the canvas lowers it by one, so two empty
    // frames leave 1.
    EXPECT_EQ(native_.canvas_table.at(1).layer_age, 1);
}

TEST_F(ScreenLayers, OnlyTheDirtyRowsAreCopiedAndAReaderThatMissedATakeCopiesAll) {
    render_canvas(native_, 1, 16, 16, R"([["fs","red"],["fr",0,0,16,16]])");
    const std::vector<float> list = layer_list({{1, 0, 0, 16, 16, 1}});
    frame(list);
    EXPECT_EQ(texel(1, 0, 12), (std::array<int, 4>{255, 0, 0, 255}));
    // New pixels everywhere, but only rows 2 to 5 marked.
    render_canvas(native_, 1, 16, 16, R"([["fs","blue"],["fr",0,0,16,16]])");
    CanvasEntry& entry = native_.canvas_table.at(1);
    // Rows 2 to 5 across all 16 columns, so 4 × 16 texels are uploaded and row 12 keeps its red.
    entry.dirty = PixelRect{0, 2, 16, 6};
    const uint64_t texels_before = renderer_->uploaded_texels;
    frame(list);
    EXPECT_EQ(renderer_->uploaded_texels - texels_before, 4u * 16);
    EXPECT_EQ(texel(1, 0, 3), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(texel(1, 0, 12), (std::array<int, 4>{255, 0, 0, 255}));
    // Rows taken by another reader in between: the layer copies everything.
    render_canvas(native_, 1, 16, 16, R"([["fs","lime"],["fr",0,0,16,16]])");
    take_dirty(native_.canvas_table.at(1));
    // take_dirty clears the marks as another reader would, and the new stamp differs from the
    // version the layer texture was last filled from. Although only row 0 is marked afterwards,
    // row 12 turns lime, so the whole canvas is copied.
    native_.canvas_table.at(1).version = next_version_stamp(native_);
    native_.canvas_table.at(1).dirty = PixelRect{0, 0, 16, 1};
    frame(list);
    EXPECT_EQ(texel(1, 0, 12), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(ScreenLayers, OfTheDirtyRowsOnlyTheDirtyColumnsAreCopied) {
    render_canvas(native_, 1, 16, 16, R"([["fs","red"],["fr",0,0,16,16]])");
    const std::vector<float> list = layer_list({{1, 0, 0, 16, 16, 1}});
    frame(list);
    render_canvas(native_, 1, 16, 16, R"([["fs","blue"],["fr",0,0,16,16]])");
    // Columns 4 to 7 of rows 2 to 5, which is 16 texels. Column 8 stays red, so the right edge is
    // exclusive.
    native_.canvas_table.at(1).dirty = PixelRect{4, 2, 8, 6};
    const uint64_t texels_before = renderer_->uploaded_texels;
    frame(list);
    EXPECT_EQ(renderer_->uploaded_texels - texels_before, 4u * 4);
    EXPECT_EQ(texel(1, 5, 3), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(texel(1, 3, 3), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(texel(1, 8, 5), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(ScreenLayers, ACanvasListedTwiceIsRefreshedOnceAndDrawnTwice) {
    render_canvas(native_, 1, 4, 4, R"([["fs","red"],["fr",0,0,4,4]])");
    frame(layer_list({{1, 0, 0, 10, 10, 1}, {1, 20, 20, 10, 10, 1}}));
    EXPECT_EQ(renderer_->layer_uploads, 1u);
    EXPECT_EQ(renderer_->draw_calls, 2u);
}

TEST_F(ScreenLayers, ANewLayerTextureStartsTransparentAndDroppingForgetsIt) {
    // An entry never drawn has version 0: its texture is made but not filled.
    native_.canvas_table.insert_or_assign(3, make_canvas_entry(8, 8));
    frame(layer_list({{3, 0, 0, 8, 8, 1}}));
    // All four channels are zero, so the texture is transparent rather than black.
    EXPECT_EQ(texel(3, 4, 4), (std::array<int, 4>{0, 0, 0, 0}));
    renderer_->drop_texture(3);
    // After drop_texture the renderer keeps no record for canvas 3.
    EXPECT_EQ(renderer_->layer_texture(3), nullptr);
}

TEST_F(ScreenLayers, NoLayersLeaveDirtyRectanglesAlone) {
    render_canvas(native_, 1, 4, 4, R"([["fr",0,0,4,4]])");
    frame(layer_list({}));
    // With no layer listed, nothing takes this canvas's dirty rectangle, so it stays set for a
    // later frame.
    EXPECT_TRUE(native_.canvas_table.at(1).dirty);
    EXPECT_EQ(renderer_->draw_calls, 0u);
}

}  // namespace
}  // namespace qz
