// Fingerprints of a dry run: what makes two ops' hashes differ, and the
// device boxes ops can touch (margins for anti-aliasing, shadows and
// strokes; clips; putImageData; texts and their shadows as drawn).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas_runner.h"
#include "canvas/command_executor.h"
#include "canvas/command_parser.h"
#include "canvas/native_state.h"
#include "batch_runs.h"
#include "canvas_pixels.h"

namespace qz {
namespace {

// Dry runs against one drawing state, on a 200 × 100 canvas.
struct Canvas : test::Canvas {
    Canvas() {
        width = 200;
        height = 100;
    }
};

std::vector<CommandFingerprint> prints_of(std::string_view text) { return Canvas{}.prints(text); }

TEST(CommandFingerprints, EqualDrawingHashesAlikeAndAnyChangeShows) {
    const auto a = prints_of(R"([["cr",0,0,200,100],["fs","red"],["fr",10,10,5,5],["fr",30,10,5,5]])");
    const auto b = prints_of(R"([["cr",0,0,200,100],["fs","red"],["fr",10,10,5,5],["fr",31,10,5,5]])");
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_NE(a[2].hash, b[2].hash);
    EXPECT_NE(a[2].box, b[2].box);
    // The state an op draws in enters its hash.
    const auto blue = prints_of(R"([["cr",0,0,200,100],["fs","blue"],["fr",10,10,5,5],["fr",30,10,5,5]])");
    EXPECT_NE(blue[1].hash, a[1].hash);
    EXPECT_EQ(blue[1].box, a[1].box);
    // The path enters fills and strokes.
    const auto square = prints_of(R"([["bp"],["r",0,0,10,10],["f","nonzero"]])");
    const auto wide = prints_of(R"([["bp"],["r",0,0,11,10],["f","nonzero"]])");
    EXPECT_NE(square[0].hash, wide[0].hash);
    for (const auto& print : a) EXPECT_EQ(print.box_tag, 1u);
}

TEST(CommandFingerprints, BoxesCoverWhatTheOpsCanTouch) {
    struct Case {
        const char* batch;
        PixelRect box;  // of the last op
    };
    const Case cases[] = {
        {R"([["cr",0,0,200,100]])", {-2, -2, 202, 102}},
        {R"([["fr",10,20,30,40]])", {8, 18, 42, 62}},
        {R"([["bp"],["f","nonzero"]])", {}},  // an empty path
        {R"([["fr",10,20,-30,40]])", {}},     // refused by the rasterizer
        {R"x([["sc","rgba(0,0,0,0)"],["sb",10],["sx",50],["fr",10,20,30,40]])x", {8, 18, 42, 62}},
        // A shadow moves by device pixels whatever the scale; a negative
        // blur counts as 0.
        {R"([["sc","black"],["sx",40],["sb",-3],["tf",0.5,0,0,0.5,0,0],["fr",20,40,20,20]])", {-34, -24, 64, 74}},
        // Strokes: twice the line width times the stretch (miter spikes).
        {R"([["lw",5],["tf",2,0,0,1,0,0],["sr",10,10,10,10]])", {-2, -12, 62, 42}},
        // putImageData ignores the transform and the clip.
        {R"([["tf",2,0,0,2,5,5],["bp"],["r",0,0,4,4],["clip"],["pid","",50,60,10,5]])", {50, 60, 60, 65}},
        // Anything else under a clip is cut to it.
        {R"([["bp"],["r",10,10,20,20],["clip"],["fr",0,0,200,100]])", {9, 9, 31, 31}},
        // A clip beyond the 32-bit range cuts nothing.
        {R"([["bp"],["r",-3e9,-3e9,6e9,6e9],["clip"],["fr",0,0,200,100]])", {-2, -2, 202, 102}},
    };
    for (const Case& c : cases) {
        const auto prints = prints_of(c.batch);
        ASSERT_FALSE(prints.empty()) << c.batch;
        EXPECT_EQ(prints.back().box, c.box) << c.batch;
    }
}

// The box of the pixels a batch draws on a 200 × 100 canvas; none when
// it draws none.
std::optional<PixelRect> ink_of(std::string_view batch) {
    NativeState native;
    render_canvas(native, 1, 200, 100, std::string(batch));
    std::optional<PixelRect> ink;
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            if (test::pixel_at(native, 1, static_cast<uint32_t>(x), static_cast<uint32_t>(y))[3] == 0) continue;
            const PixelRect pixel{x, y, x + 1, y + 1};
            ink = ink ? united(*ink, pixel) : pixel;
        }
    }
    return ink;
}

// A text's box holds the text and its shadow where they are drawn, and
// of the two only what lies on the canvas: a text drawn far off the
// canvas with an offset that brings its shadow back touches the shadow's
// place alone, and a shadow sent far off leaves the text's.
TEST(CommandFingerprints, ATextsBoxHoldsItsInkAndItsShadowsOnTheCanvas) {
    struct Case {
        const char* name;
        std::string batch;
        PixelRect within;  // the box lies inside this
    };
    const std::string font = R"(["ft","20px sans-serif"],["fs","red"],)";
    const std::string shadow = font + R"(["sc","blue"],["sb",2],)";
    const PixelRect near_canvas{-60, -60, 260, 160};
    const PixelRect below_canvas{-60, -60, 260, 260};
    const Case cases[] = {
        {"plain", font + R"(["ftx","Hxgy",50,50])", near_canvas},
        {"a blurred shadow", font + R"(["sc","blue"],["sx",6],["sy",4],["sb",3],["ftx","Hxgy",50,50])", near_canvas},
        {"a shadow up and left", shadow + R"(["sx",-8],["sy",-5],["ftx","Hxgy",50,50])", near_canvas},
        {"scaled", shadow + R"(["sx",-3],["sy",2],["tf",2,0,0,2,0,0],["ftx","Hxgy",20,20])", below_canvas},
        {"rotated", shadow + R"(["sx",-3],["sy",2],["tf",0.9,0.4,-0.4,0.9,40,0],["ftx","Hxgy",40,50])", near_canvas},
        {"the text above the canvas, its shadow on it", shadow + R"(["sy",1000],["ftx","Hxgy",50,-950])", near_canvas},
        {"scaled, the text above the canvas, its shadow on it",
         shadow + R"(["sx",3],["sy",502],["tf",2,0,0,2,0,0],["ftx","Hxgy",20,-480])", below_canvas},
        {"the shadow far off the canvas", shadow + R"(["sx",-5000],["ftx","Hxgy",50,50])", near_canvas},
    };
    for (const Case& c : cases) {
        const std::optional<PixelRect> ink = ink_of("[" + c.batch + "]");
        ASSERT_TRUE(ink) << c.name << ": draws nothing";
        const auto prints = prints_of("[" + c.batch + "]");
        ASSERT_FALSE(prints.empty()) << c.name;
        const PixelRect& box = prints.back().box;
        const auto text = [](const PixelRect& r) {
            return std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," +
                   std::to_string(r.y1);
        };
        EXPECT_TRUE(holds(box, *ink)) << c.name << ": box " << text(box) << " against ink " << text(*ink);
        EXPECT_TRUE(holds(c.within, box)) << c.name << ": box " << text(box);
    }
}

TEST(CommandFingerprints, TheClipInForceEntersTheHashWithItsTransform) {
    const auto clipped = [](const char* transform) {
        return prints_of(std::string(R"([["sv"],)") + transform + R"(,["bp"],["r",0,0,20,20],["clip"],)" +
                         R"(["tf",1,0,0,1,0,0],["fr",0,0,50,50],["rs"],["fr",0,0,50,50]])");
    };
    const auto here = clipped(R"(["tf",1,0,0,1,0,0])");
    const auto there = clipped(R"(["tf",1,0,0,1,30,0])");
    EXPECT_NE(here[0].hash, there[0].hash);
    // After the restore the clip is gone, and the op hashes alike.
    EXPECT_EQ(here[1], there[1]);
    // A clip saved in one batch and restored in the next.
    Canvas canvas;
    const auto unclipped = canvas.prints(R"([["fr",0,0,5,5]])");
    canvas.prints(R"([["sv"],["bp"],["r",0,0,2,2],["clip"]])");
    EXPECT_NE(canvas.prints(R"([["fr",0,0,5,5]])")[0].hash, unclipped[0].hash);
    EXPECT_EQ(canvas.prints(R"([["rs"],["fr",0,0,5,5]])")[0], unclipped[0]);
}

TEST(CommandFingerprints, ADrawImageChangesWithItsSource) {
    Canvas canvas;
    render_canvas(canvas.native, 2, 8, 8, R"([["fr",0,0,8,8]])");
    const char* batch = R"([["di",2,0,0,8,8,0,0,8,8],["di",1,0,0,8,8,0,0,8,8],["di",1000000,0,0,8,8,0,0,8,8]])";
    const auto before = canvas.prints(batch);
    EXPECT_EQ(canvas.prints(batch), before);
    render_canvas(canvas.native, 2, 8, 8, R"([["fr",0,0,4,4]])");
    const auto after = canvas.prints(batch);
    EXPECT_NE(after[0].hash, before[0].hash);
    EXPECT_EQ(after[1], before[1]);  // the canvas itself
    // An image that arrives later changes the ops that draw it.
    canvas.native.image_table.emplace(1000000, Pixmap::transparent(8, 8));
    EXPECT_NE(canvas.prints(batch)[2].hash, before[2].hash);
}

}  // namespace
}  // namespace qz
