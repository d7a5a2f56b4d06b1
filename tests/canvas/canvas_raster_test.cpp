// Pixels of every family of drawing ops, drawn through the runner on a
// 40 × 40 canvas: each case is a batch and the premultiplied RGBA expected
// at a few points.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "canvas/clip_mask.h"
#include "canvas_pixels.h"

namespace qz {
namespace {

using test::Rgba;

// One expected pixel: test::near lets each of the four premultiplied channels differ from rgba by
// at most tolerance. So 0 demands an exact match, and the default 2 absorbs rounding in blended or
// anti-aliased values.
struct Probe {
    uint32_t x, y;
    Rgba rgba;
    int tolerance = 2;
};

// name labels failure messages. batch is the JSON op array handed to render_canvas as text. probes
// are checked only after the whole batch has been drawn, so they see the final pixels.
struct RasterCase {
    const char* name;
    std::string batch;
    std::vector<Probe> probes;
};

// Premultiplied reference colours for the probes. clear is transparent black, which every probe
// expects wherever nothing was drawn on the fresh canvas.
constexpr Rgba clear{0, 0, 0, 0};
constexpr Rgba red{255, 0, 0, 255};
constexpr Rgba blue{0, 0, 255, 255};
constexpr Rgba lime{0, 255, 0, 255};

// Value-parameterised fixture: INSTANTIATE_TEST_SUITE_P below turns each entry of raster_cases
// into its own test instance.
class CanvasRaster : public testing::TestWithParam<RasterCase> {};

// Each case gets a new NativeState and draws once on canvas id 1 at 40 × 40, so no draw state,
// clip or pixels carry over between cases. EXPECT rather than ASSERT reports every wrong probe of
// a case, not only the first.
TEST_P(CanvasRaster, DrawsThePixelsABrowserWould) {
    const RasterCase& c = GetParam();
    NativeState native;
    render_canvas(native, 1, 40, 40, c.batch);
    for (const Probe& probe : c.probes) {
        // Reads the pixels that render_canvas left in the table entry it created for id 1.
        const Rgba got = test::pixel_at(native, 1, probe.x, probe.y);
        EXPECT_TRUE(test::near(got, probe.rgba, probe.tolerance))
            << c.name << " at " << probe.x << "," << probe.y << ": " << test::text_of(got) << " want "
            << test::text_of(probe.rgba);
    }
}

const RasterCase raster_cases[] = {
    // Rectangles and clears.
    {"fill rect", R"j([["fs","red"],["fr",5,5,10,10]])j", {{5, 5, red}, {14, 14, red}, {15, 15, clear}, {4, 5, clear}}},
    {"fill rect at half pixels has hard edges", R"j([["fs","red"],["fr",0.5,0.5,10,10]])j",
     {{0, 0, red, 0}, {9, 9, red, 0}, {10, 10, clear, 0}}},
    {"fill rect with a visible shadow is anti-aliased and shadowed",
     R"j([["fs","red"],["sc","blue"],["sx",10],["sy",10],["fr",0.5,0.5,10,10]])j",
     {{0, 5, {128, 0, 0, 128}, 3}, {15, 15, blue}, {21, 21, clear}}},
    {"a shadow colour without blur or offset draws no shadow", R"j([["sc","blue"],["fs","red"],["fr",5,5,10,10]])j",
     {{5, 5, red}, {16, 16, clear}}},
    {"a blurred shadow is the shape at half alpha", R"j([["sc","blue"],["sb",10],["sy",20],["fs","red"],["fr",0,0,10,10]])j",
     {{5, 5, red}, {5, 25, {0, 0, 128, 128}}, {5, 35, clear}}},
    {"shadow colour alpha 0 draws no shadow", R"j([["sc","rgba(0,0,255,0)"],["sb",10],["sy",20],["fr",0,0,10,10]])j",
     {{5, 25, clear}}},
    {"clear rect under the identity", R"j([["fs","red"],["fr",0,0,40,40],["cr",10,10,10,10]])j",
     {{10, 10, clear, 0}, {19, 19, clear, 0}, {20, 20, red, 0}, {9, 9, red, 0}}},
    {"clear rect off the corner clears the visible quarter", R"j([["fs","red"],["fr",0,0,40,40],["cr",-10,-10,20,20]])j",
     {{9, 9, clear, 0}, {10, 10, red, 0}}},
    {"clear rect with a negative width clears nothing", R"j([["fs","red"],["fr",0,0,40,40],["cr",30,10,-20,10]])j",
     {{15, 15, red, 0}}},
    {"clear rect under a rotation has soft edges",
     R"j([["fs","red"],["fr",0,0,40,40],["tf",0.7071,0.7071,-0.7071,0.7071,20,0],["cr",0,0,14.142,14.142]])j",
     {{20, 10, clear}, {25, 4, red}, {25, 5, {128, 0, 0, 128}, 40}, {2, 2, red}}},
    {"stroke rect", R"j([["ss","blue"],["lw",2],["sr",10,10,20,20]])j", {{10, 20, blue}, {20, 20, clear}, {20, 9, blue}}},
    {"negative sizes draw nothing", R"j([["fs","red"],["fr",20,20,-5,5],["r",20,20,-5,5],["f","nonzero"]])j",
     {{17, 22, clear}}},
    // Paths.
    {"a full circle", R"j([["fs","lime"],["bp"],["a",20,20,10,0,6.2831855,false],["f","nonzero"]])j",
     {{20, 20, lime}, {20, 12, lime}, {11, 11, clear}, {29, 20, lime, 70}}},
    {"a counter-clockwise full turn is a full circle",
     R"j([["fs","lime"],["bp"],["a",20,20,10,0,6.2831855,true],["f","nonzero"]])j",
     {{20, 20, lime}, {20, 12, lime}, {11, 20, lime, 70}, {11, 11, clear}}},
    {"a clockwise arc to minus a full turn is a full circle",
     R"j([["fs","lime"],["bp"],["a",20,20,10,0,-6.2831855,false],["f","nonzero"]])j",
     {{20, 20, lime}, {20, 27, lime}, {11, 11, clear}}},
    {"a counter-clockwise arc of whole turns is a full circle",
     R"j([["fs","lime"],["bp"],["a",20,20,10,1,13.566371,true],["f","nonzero"],["fs","red"],["bp"],["a",20,20,4,0,18.849556,true],["f","nonzero"]])j",
     {{20, 20, red}, {20, 14, lime}, {27, 20, lime}, {11, 11, clear}}},
    {"a counter-clockwise ellipse of a full turn is whole",
     R"j([["fs","red"],["e",20,20,15,5,0,0,6.2831855,true],["f","nonzero"]])j", {{32, 20, red}, {8, 20, red}, {20, 28, clear}}},
    {"a counter-clockwise arc just short of a full turn is a sliver",
     R"j([["fs","lime"],["bp"],["a",20,20,10,0,6.2,true],["f","nonzero"]])j", {{20, 20, clear}, {20, 12, clear}}},
    {"a counter-clockwise half turn", R"j([["fs","lime"],["bp"],["a",20,20,10,0,3.1415927,true],["f","nonzero"]])j",
     {{20, 15, lime}, {20, 25, clear}}},
    {"an arc without sweep draws nothing either way",
     R"j([["fs","lime"],["bp"],["a",20,20,10,1,1,true],["f","nonzero"],["bp"],["a",20,20,10,1,1,false],["f","nonzero"]])j",
     {{20, 20, clear}, {25, 25, clear}}},
    {"a clockwise arc to minus a quarter turn sweeps three quarters",
     R"j([["fs","lime"],["m",20,20],["a",20,20,15,0,-1.5707964,false],["cp"],["f","nonzero"]])j",
     {{15, 25, lime}, {25, 15, clear}, {15, 15, lime}}},
    {"an ellipse", R"j([["fs","red"],["e",20,20,15,5,0,0,6.2831855,false],["f","nonzero"]])j",
     {{32, 20, red}, {20, 28, clear}}},
    {"even-odd leaves a pentagram's centre empty",
     R"j([["fs","red"],["m",20,2],["l",30,36],["l",2,14],["l",38,14],["l",10,36],["cp"],["f","evenodd"]])j",
     {{20, 20, clear}, {20, 6, red}}},
    {"non-zero fills the pentagram's centre",
     R"j([["fs","red"],["m",20,2],["l",30,36],["l",2,14],["l",38,14],["l",10,36],["cp"],["f","nonzero"]])j",
     {{20, 20, red}}},
    {"round rect radius is cut to half the smaller side", R"j([["fs","red"],["rr",0,0,40,20,100],["f","nonzero"]])j",
     {{20, 10, red}, {1, 1, clear}, {20, 1, red}}},
    {"round rect with a negative width is normalised", R"j([["fs","red"],["rr",30,0,-20,20,2],["f","nonzero"]])j",
     {{15, 10, red}, {5, 10, clear}, {35, 10, clear}}},
    {"a path filled in one batch needs its own path", R"j([["fs","red"],["r",0,0,40,40]])j", {{5, 5, clear}}},
    {"the transform at stroke time maps the whole path",
     R"j([["ss","red"],["lw",2],["m",0,10],["l",10,10],["x",2,0,0,2,0,0],["s"]])j",
     {{15, 20, red}, {15, 10, clear}}},
    {"quadratic and cubic curves", R"j([["fs","red"],["m",0,0],["q",40,0,40,40],["b",20,40,0,20,0,0],["f","nonzero"]])j",
     {{25, 25, red}, {38, 2, clear}}},
    {"line after a close starts at the subpath's start",
     R"j([["ss","red"],["lw",2],["m",5,5],["l",35,5],["cp"],["l",5,35],["s"]])j", {{5, 20, red}}},
    // Strokes.
    {"dash of one value strokes solid", R"j([["ss","red"],["lw",2],["ld",[5]],["m",0,20],["l",40,20],["s"]])j",
     {{2, 20, red}, {7, 20, red}, {12, 20, red}}},
    {"dash [5,5]", R"j([["ss","red"],["lw",2],["ld",[5,5]],["m",0,20],["l",40,20],["s"]])j",
     {{2, 20, red}, {7, 20, clear}, {12, 20, red}}},
    {"an odd dash list is doubled", R"j([["ss","red"],["lw",2],["ld",[5,5,10]],["m",0,20],["l",40,20],["s"]])j",
     {{2, 20, red}, {7, 20, clear}, {12, 20, red}, {22, 20, clear}, {27, 20, red}, {35, 20, clear}}},
    {"a negative dash strokes solid", R"j([["ss","red"],["lw",2],["ld",[5,-1]],["m",0,20],["l",40,20],["s"]])j",
     {{7, 20, red}}},
    {"miter joins are cut at miter limit 4",
     R"j([["ss","red"],["lw",4],["m",0,10],["l",30,14],["l",0,18],["s"]])j", {{28, 14, red}, {33, 14, clear}}},
    {"round caps", R"j([["ss","red"],["lw",10],["lc","round"],["m",10,20],["l",30,20],["s"]])j",
     {{7, 20, red}, {5, 15, clear}}},
    {"square caps", R"j([["ss","red"],["lw",10],["lc","square"],["m",10,20],["l",30,20],["s"]])j",
     {{6, 16, red}, {34, 24, red}}},
    {"butt caps", R"j([["ss","red"],["lw",10],["m",10,20],["l",30,20],["s"]])j", {{8, 20, clear}, {10, 20, red}}},
    // Colours, gradients, alpha, composites.
    {"an unparsable colour keeps the previous fill", R"j([["fs","nonsense"],["fr",0,0,10,10]])j",
     {{5, 5, {0, 0, 0, 255}}}},
    {"global alpha times colour alpha", R"j([["ga",0.5],["fs","rgba(255,0,0,0.5)"],["fr",0,0,10,10]])j",
     {{5, 5, {64, 0, 0, 64}}}},
    {"a linear gradient", R"j([["fs",{"g":"l","x0":0,"y0":0,"x1":40,"y1":0,"stops":[[0,"red"],[1,"blue"]]}],["fr",0,0,40,40]])j",
     {{0, 5, red, 6}, {39, 5, blue, 6}, {20, 5, {128, 0, 128, 255}, 6}}},
    {"a degenerate linear gradient draws nothing",
     R"j([["fs",{"g":"l","x0":5,"y0":5,"x1":5,"y1":5,"stops":[[0,"red"],[1,"blue"]]}],["fr",0,0,40,40]])j",
     {{20, 20, clear, 0}}},
    {"a degenerate linear gradient paints transparent black",
     R"j([["fs","lime"],["fr",0,0,40,40],["gc","copy"],["fs",{"g":"l","x0":5,"y0":5,"x1":5,"y1":5,"stops":[[0,"red"],[1,"blue"]]}],["fr",0,0,20,40]])j",
     {{2, 2, clear, 0}, {19, 30, clear, 0}, {30, 10, lime, 0}}},
    {"a stroke with a degenerate linear gradient paints transparent black",
     R"j([["fs","lime"],["fr",0,0,40,40],["gc","copy"],["ss",{"g":"l","x0":5,"y0":5,"x1":5,"y1":5,"stops":[[0,"red"]]}],["lw",4],["sr",10,10,20,20]])j",
     {{10, 20, clear, 0}, {20, 20, lime, 0}, {2, 2, lime, 0}}},
    {"a radial gradient between two equal circles paints transparent black",
     R"j([["fs","lime"],["fr",0,0,40,40],["gc","copy"],["fs",{"g":"r","x0":20,"y0":20,"r0":10,"x1":20,"y1":20,"r1":10,"stops":[[0,"red"],[1,"blue"]]}],["fr",0,0,20,40]])j",
     {{2, 2, clear, 0}, {15, 20, clear, 0}, {30, 10, lime, 0}}},
    {"a radial gradient between two points paints transparent black",
     R"j([["fs","lime"],["fr",0,0,40,40],["gc","copy"],["fs",{"g":"r","x0":20,"y0":20,"r0":0,"x1":20,"y1":20,"r1":0,"stops":[[0,"red"],[1,"blue"]]}],["fr",0,0,20,40]])j",
     {{2, 2, clear, 0}, {15, 20, clear, 0}, {30, 10, lime, 0}}},
    {"a radial gradient between equal circles apart paints the cone between them",
     R"j([["fs",{"g":"r","x0":15,"y0":20,"r0":10,"x1":25,"y1":20,"r1":10,"stops":[[0,"red"],[1,"blue"]]}],["fr",0,0,40,40]])j",
     {{10, 20, {115, 0, 140, 255}, 3}, {30, 20, blue}, {2, 2, clear}}},
    {"a gradient without stops draws nothing", R"j([["fs",{"g":"l","x0":0,"y0":0,"x1":40,"y1":0,"stops":[]}],["fr",0,0,40,40]])j",
     {{20, 20, clear, 0}}},
    {"a gradient with one stop fills its colour",
     R"j([["fs",{"g":"l","x0":0,"y0":0,"x1":40,"y1":0,"stops":[[0.5,"lime"]]}],["fr",0,0,40,40]])j", {{2, 2, lime}}},
    {"a radial gradient", R"j([["fs",{"g":"r","x0":20,"y0":20,"r0":0,"x1":20,"y1":20,"r1":20,"stops":[[0,"red"],[1,"blue"]]}],["fr",0,0,40,40]])j",
     {{20, 20, red, 12}, {0, 0, blue, 2}}},
    {"gradients follow the transform", R"j([["tf",1,0,0,1,20,0],["fs",{"g":"l","x0":0,"y0":0,"x1":20,"y1":0,"stops":[[0,"red"],[1,"blue"]]}],["fr",-20,0,40,40]])j",
     {{10, 5, red, 2}, {39, 5, blue, 6}}},
    {"destination-over draws under", R"j([["fs","red"],["fr",0,0,20,20],["gc","destination-over"],["fs","blue"],["fr",10,10,20,20]])j",
     {{15, 15, red}, {25, 25, blue}}},
    {"source-in acts only where the shape is",
     R"j([["fs","red"],["fr",0,0,20,20],["gc","source-in"],["fs","blue"],["fr",10,10,20,20]])j",
     {{5, 5, red}, {15, 15, blue}, {25, 25, clear}}},
    {"destination-in acts only where the shape is",
     R"j([["fs","red"],["fr",0,0,20,20],["gc","destination-in"],["fs","rgba(0,0,255,0.5)"],["fr",10,10,20,20]])j",
     {{5, 5, red}, {15, 15, {128, 0, 0, 128}}, {25, 25, clear}}},
    {"source-out acts only where the shape is",
     R"j([["fs","red"],["fr",0,0,20,20],["gc","source-out"],["fs","blue"],["fr",10,10,20,20]])j",
     {{5, 5, red}, {15, 15, clear}, {25, 25, blue}}},
    {"copy replaces only where the shape is", R"j([["fs","red"],["fr",0,0,40,40],["gc","copy"],["fs","rgba(0,0,255,0.5)"],["fr",10,10,10,10]])j",
     {{5, 5, red}, {15, 15, {0, 0, 128, 128}}}},
    {"lighter adds", R"j([["fs","rgb(100,0,0)"],["fr",0,0,20,20],["gc","lighter"],["fs","rgb(100,50,0)"],["fr",0,0,20,20]])j",
     {{5, 5, {200, 50, 0, 255}}}},
    {"xor", R"j([["fs","red"],["fr",0,0,20,20],["gc","xor"],["fs","blue"],["fr",10,10,20,20]])j",
     {{5, 5, red}, {15, 15, clear}, {25, 25, blue}}},
    {"destination-atop composites as source-over",
     R"j([["fs","red"],["fr",0,0,20,20],["gc","destination-atop"],["fs","blue"],["fr",10,10,20,20]])j",
     {{15, 15, blue}, {25, 25, blue}}},
    // Clips.
    {"a clip restricts later drawing", R"j([["r",10,10,10,10],["clip"],["fs","red"],["fr",0,0,40,40]])j",
     {{15, 15, red}, {5, 5, clear}, {25, 25, clear}}},
    {"restore undoes a clip", R"j([["sv"],["r",10,10,10,10],["clip"],["fs","red"],["fr",0,0,40,40],["rs"],["fs","blue"],["fr",30,30,5,5]])j",
     {{32, 32, blue}, {5, 5, clear}}},
    {"clips intersect", R"j([["r",0,0,20,20],["clip"],["bp"],["r",10,10,20,20],["clip"],["fs","red"],["fr",0,0,40,40]])j",
     {{15, 15, red}, {5, 5, clear}, {25, 25, clear}}},
    {"an empty clip path leaves the clip", R"j([["bp"],["clip"],["fs","red"],["fr",0,0,40,40]])j", {{5, 5, red}}},
    {"a round clip has soft edges", R"j([["a",20,20,10,0,6.2831855,false],["clip"],["fs","red"],["fr",0,0,40,40]])j",
     {{20, 20, red}, {2, 2, clear}}},
    {"clear rect inside a clip clears only the clipped part",
     R"j([["fs","red"],["fr",0,0,40,40],["r",0,0,20,40],["clip"],["cr",0,0,40,40]])j", {{10, 10, clear}, {30, 10, red}}},
    // Geometry and numbers beyond the rasterizer's range.
    {"a huge rectangle fills what it covers", R"j([["fs","red"],["fr",-1e7,-1e7,3e7,3e7]])j", {{0, 0, red}, {39, 39, red}}},
    {"a huge path fills what it covers", R"j([["fs","red"],["m",-9e6,-9e6],["l",9e6,-9e6],["l",9e6,9e6],["l",-9e6,9e6],["f","nonzero"]])j",
     {{0, 0, red}, {39, 39, red}}},
    {"a huge stroke keeps what it covers", R"j([["ss","red"],["lw",4],["m",-9e6,20],["l",9e6,20],["s"]])j",
     {{0, 20, red}, {39, 20, red}, {20, 10, clear}}},
    {"a singular transform skips the op and the next one draws",
     R"j([["x",0,0,0,0,0,0],["fs","red"],["fr",0,0,40,40],["ss","red"],["s"],["tf",1,0,0,1,0,0],["fs","blue"],["fr",0,0,10,10]])j",
     {{5, 5, blue}, {20, 20, clear}}},
    {"an infinite line width is skipped", R"j([["ss","red"],["lw",1e39],["m",0,20],["l",40,20],["s"],["fs","blue"],["fr",0,0,5,5]])j",
     {{2, 2, blue}}},
};

// Each RasterCase becomes one instance of CanvasRaster.DrawsThePixelsABrowserWould under the
// prefix Ops.
INSTANTIATE_TEST_SUITE_P(Ops, CanvasRaster, testing::ValuesIn(raster_cases));

// The clip chain built by two clip ops is turned into an 8-bit coverage mask over a box, without
// drawing anything.
TEST(ClipMask, CoversTheIntersectionOfTheClipPathsOverTheBox) {
    NativeState native;
    // Two clips: a rectangle from x 10 and a disc of radius 8 about (20, 20).
    render_canvas(native, 1, 40, 40, R"j([["r",10,0,30,40],["clip"],["bp"],["a",20,20,8,0,6.2831855,false],["clip"]])j");
    // The clips live in the draw state of entry 1. ASSERT_TRUE requires that the two clip ops
    // actually left a chain.
    const ClipChain& clip = native.canvas_table.at(1).state.clip_paths;
    ASSERT_TRUE(clip);
    // PixelRect is read here as x0, y0, x1, y1. The box is therefore 24 wide and 20 tall, and the
    // mask holds one byte per pixel, row by row.
    const auto mask = build_clip_mask(clip, PixelRect{8, 10, 32, 30});
    ASSERT_TRUE(mask);
    ASSERT_EQ(mask->size(), 24u * 20);
    // Maps canvas coordinates to a mask index. For example, (20, 20) reads index (20−10)·24 +
    // (20−8) = 252.
    auto at = [&](int x, int y) { return (*mask)[static_cast<size_t>((y - 10) * 24 + (x - 8))]; };
    // The disc's centre lies inside both clips, so it is fully covered.
    EXPECT_EQ(at(20, 20), 255);
    EXPECT_EQ(at(14, 20), 255);
    EXPECT_EQ(at(9, 20), 0);   // left of the rectangle, inside the disc's box
    EXPECT_EQ(at(30, 29), 0);  // outside the disc
    // A box with zero width (x0 = x1 = 5) yields no mask, and so does a null chain.
    EXPECT_FALSE(build_clip_mask(clip, PixelRect{5, 5, 5, 9}));
    EXPECT_FALSE(build_clip_mask(nullptr, PixelRect{0, 0, 4, 4}));
}

// The mask must equal, byte for byte, the alpha the CPU rasterizer produces when it draws under
// the same clips.
TEST(ClipMask, IsTheCoverageThatDrawingUnderTheClipGetsOnTheCpu) {
    const char* clips[] = {
        R"j(["a",50,50,30,0,6.2832,false],["clip"])j",
        R"j(["a",40,50,25,0,6.2832,false],["clip"],["bp"],["a",62,45,20,0,6.2832,false],["clip"])j",
        R"j(["tf",0.9,0.3,-0.3,0.9,30,5],["e",30,40,28,14,0.4,0,6.2832,false],["clip"],["bp"],["r",5.5,20.25,40,30],["clip"])j",
    };
    // The box starts away from the origin and stops short of the 100 × 100 canvas edges, so the
    // index arithmetic is exercised with non-zero x0 and y0.
    const PixelRect box{13, 17, 90, 81};
    for (const char* clip : clips) {
        NativeState native;
        // An opaque fill over everything: each pixel's alpha is the clip's
        // coverage there.
        render_canvas(native, 1, 100, 100,
                      std::string("[") + clip + R"j(,["tf",1,0,0,1,0,0],["fs","#fff"],["fr",0,0,100,100]])j");
        // The opaque white fill has already been drawn under these clips, so the same chain now
        // describes both the pixels and the mask.
        const auto mask = build_clip_mask(native.canvas_table.at(1).state.clip_paths, box);
        ASSERT_TRUE(mask) << clip;
        // Mismatches are counted rather than asserted one by one. Only the first mismatch is kept
        // for the message, and one EXPECT per clip reports the total.
        int differing = 0;
        std::string first;
        for (int32_t y = box.y0; y < box.y1; ++y) {
            for (int32_t x = box.x0; x < box.x1; ++x) {
                const int cpu = test::pixel_at(native, 1, static_cast<uint32_t>(x), static_cast<uint32_t>(y))[3];
                // Row-major index into the mask. Each row is box.x1 − box.x0 = 77 bytes wide.
                const int masked = (*mask)[static_cast<size_t>((y - box.y0) * (box.x1 - box.x0) + (x - box.x0))];
                if (cpu == masked) continue;
                // The post-increment means only the mismatch found while the count is still 0 is
                // formatted.
                if (differing++ == 0) {
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(masked) + " against " +
                            std::to_string(cpu);
                }
            }
        }
        EXPECT_EQ(differing, 0) << clip << ", first at " << first;
    }
}

// A page repainted inside one rectangle clips to it around its paint: a
// drawing under that clip gets inside it the pixels it gets without it,
// however the rectangle cuts it, and nothing outside it changes.
TEST(CanvasRaster, DrawsInsideOneRectangleOnWholePixelsWhatItDrawsWithoutIt) {
    // Each drawing is a comma-joined op list without its enclosing brackets. The test wraps it in
    // brackets, or prefixes a frame clip to it.
    const char* drawings[] = {
        // Boxes off whole pixels under a clip off whole pixels.
        R"j(["r",10.5,8,69.5,62.25],["clip"],["fs","#fc0"],["bp"],["r",10.5,8,49.75,32.5],["f","nonzero"],["fs","#e9e9ed"],["bp"],["r",30.02,40.5,49.3,18.3],["f","nonzero"])j",
        // The same under a round clip.
        R"j(["rr",10.5,8.25,70,60.5,8],["clip"],["fs","rgba(40,80,160,.7)"],["bp"],["r",10.5,20.5,70,30.5],["f","nonzero"])j",
        // Curves and slopes.
        R"j(["fs","#322"],["rr",6.5,5.5,80,70,8],["f","nonzero"],["fs","#36c"],["m",12,70],["l",60.3,9.7],["l",85,62],["f","nonzero"])j",
        // A big round box, filled in parts, and its border.
        R"j(["fs","#322"],["rr",6.5,5.5,180,160,9],["f","nonzero"],["ss","#88a"],["lw",2],["rr",8.5,7.5,176,156,8],["s"])j",
        // A round border.
        R"j(["ss","rgba(40,80,160,.7)"],["lw",2],["rr",9,9,70,50,10],["s"])j",
        // Text turned and scaled.
        R"j(["tf",0.8,-0.084,0.084,0.8,12.3,40.6],["ft","16px sans-serif"],["fs","#eee"],["tb","middle"],["ftx","Wave 12 HP",0,0])j",
        // A turned box under a clip on whole pixels.
        R"j(["r",20,10,50,40],["clip"],["bp"],["tf",0.999,-0.035,0.035,0.999,0,0],["fs","#fc0"],["r",24.9,20.3,60,19.5],["f","nonzero"])j",
        // A gradient.
        R"j(["fs",{"g":"l","x0":10.5,"y0":0,"x1":80.5,"y1":0,"stops":[[0,"#a33"],[1,"#33a"]]}],["fr",10.5,10.5,70,50])j",
        // Wide strokes across the canvas, on a coverage surface of the
        // frame's rows, and under a tall clip, on one on its side of the
        // frame's columns.
        R"j(["ss","rgba(40,80,160,.7)"],["lw",90],["ld",[3,2]],["m",-20.3,10.6],["l",50.2,70.1],["l",120.7,20.4],["s"])j",
        R"j(["ss","#36c"],["lw",75],["lc","round"],["ld",[0.7,0.5]],["a",45.3,40.6,30.2,0.3,5.1,false],["s"])j",
        R"j(["r",28.5,0.5,13.25,79],["clip"],["bp"],["ss","#36c"],["lw",150],["ld",[0.7,0.5]],["a",45.3,40.6,60.2,0.3,5.1,false],["s"])j",
    };
    // 3 × 3 × 3 × 3 = 81 frames with whole-pixel corners. They include frames that start at 0 and
    // frames that end at the canvas edges, 90 and 80.
    std::vector<std::array<int, 4>> frames;
    for (int x0 : {0, 17, 30}) {
        for (int y0 : {0, 12, 26}) {
            for (int x1 : {41, 58, 90}) {
                for (int y1 : {33, 51, 80}) frames.push_back({x0, y0, x1, y1});
            }
        }
    }
    // Each drawing is first rendered once without a frame. This reference is then compared against
    // every framed render.
    for (const char* drawing : drawings) {
        NativeState whole;
        render_canvas(whole, 1, 90, 80, std::string("[") + drawing + "]");
        for (const auto& f : frames) {
            NativeState framed;
            // The frame is a rect op of width f[2]−f[0] and height f[3]−f[1], followed by clip.
            // The "bp" clears the frame's path so that the drawing's own fills and strokes do not
            // include it.
            const std::string rect = "[\"r\"," + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," +
                                     std::to_string(f[2] - f[0]) + "," + std::to_string(f[3] - f[1]) + "],[\"clip\"],[\"bp\"],";
            render_canvas(framed, 1, 90, 80, "[" + rect + drawing + "]");
            int differing = 0;
            std::string first;
            for (uint32_t y = 0; y < 80; ++y) {
                for (uint32_t x = 0; x < 90; ++x) {
                    // The frame is half-open: pixel x is inside when f[0] ≤ x < f[2], matching a
                    // clip that ends exactly on a pixel boundary.
                    const bool inside = int(x) >= f[0] && int(x) < f[2] && int(y) >= f[1] && int(y) < f[3];
                    // Outside the frame the canvas must stay untouched (clear). Inside, it must
                    // match the unframed render exactly, with no tolerance.
                    const Rgba want = inside ? test::pixel_at(whole, 1, x, y) : clear;
                    const Rgba got = test::pixel_at(framed, 1, x, y);
                    if (got == want) continue;
                    if (differing++ == 0) {
                        first = std::to_string(x) + "," + std::to_string(y) + ": " + test::text_of(got) + " want " +
                                test::text_of(want);
                    }
                }
            }
            EXPECT_EQ(differing, 0) << drawing << " in " << rect << " first at " << first;
        }
    }
}

// Big rounded rectangles are filled in parts that meet at whole pixels:
// inside, every pixel is covered whole, and the parts leave no seam, nor
// does a ring around one.
TEST(CanvasRaster, DrawsRoundedRectanglesWithoutSeams) {
    // The first and third shapes share the same fractional geometry, once filled and once stroked
    // 3 wide. The second is smaller but scaled 1.5 with a fractional offset.
    const char* drawings[] = {
        R"j(["fs","#c33"],["rr",6.3,5.7,170.4,160.55,8.5],["f","nonzero"])j",
        R"j(["tf",1.5,0,0,1.5,0.25,0],["fs","#c33"],["rr",4.1,3.9,110.2,100.3,6],["f","nonzero"])j",
        R"j(["ss","#c33"],["lw",3],["rr",6.3,5.7,170.4,160.55,8.5],["s"])j",
    };
    // All three renders are kept so the ring and the filled shape can be checked again after the
    // loop.
    std::array<NativeState, std::size(drawings)> natives;
    for (size_t i = 0; i < std::size(drawings); ++i) {
        const char* drawing = drawings[i];
        const NativeState& native = natives[i];
        render_canvas(natives[i], 1, 200, 200, std::string("[") + drawing + "]");
        // Rows and columns through the middle: no pixel is lighter than the
        // ones on either side of it.
        for (uint32_t x = 12; x < 170; ++x) {
            const int a = test::pixel_at(native, 1, x - 1, 86)[3], b = test::pixel_at(native, 1, x, 86)[3],
                      c = test::pixel_at(native, 1, x + 1, 86)[3];
            EXPECT_FALSE(b < a && b < c) << drawing << " at " << x << ",86";
        }
        for (uint32_t y = 12; y < 160; ++y) {
            const int a = test::pixel_at(native, 1, 90, y - 1)[3], b = test::pixel_at(native, 1, 90, y)[3],
                      c = test::pixel_at(native, 1, 90, y + 1)[3];
            EXPECT_FALSE(b < a && b < c) << drawing << " at 90," << y;
        }
    }
    // The ring's sides are covered whole.
    const NativeState& ring = natives[2];
    // The ring's top edge is at y 5.7, so a 3-wide stroke covers 4.2–7.2 and rows 5 and 6 lie
    // wholly inside it. Likewise, the left edge at 6.3 covers x 4.8–7.8, so columns 5 and 6 are
    // fully covered. The loop ranges stay clear of the 8.5-radius corners.
    for (uint32_t x = 15; x < 168; ++x) {
        EXPECT_EQ(test::pixel_at(ring, 1, x, 5)[3], 255) << x << ",5";
        EXPECT_EQ(test::pixel_at(ring, 1, x, 6)[3], 255) << x << ",6";
    }
    for (uint32_t y = 15; y < 157; ++y) {
        EXPECT_EQ(test::pixel_at(ring, 1, 5, y)[3], 255) << "5," << y;
        EXPECT_EQ(test::pixel_at(ring, 1, 6, y)[3], 255) << "6," << y;
    }
    // Filled: the middle is covered whole, up to the corners' curves.
    const NativeState& native = natives[0];
    // The fill spans x 6.3–176.7 and y 5.7–166.25. Pixels from 7 on are wholly inside, except
    // within about the 8.5 corner radius of each corner, which in_corner skips.
    for (uint32_t y = 7; y < 165; ++y) {
        for (uint32_t x = 7; x < 176; ++x) {
            const bool in_corner = (x < 16 || x > 167) && (y < 15 || y > 157);
            if (!in_corner) {
                EXPECT_EQ(test::pixel_at(native, 1, x, y)[3], 255) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace qz
