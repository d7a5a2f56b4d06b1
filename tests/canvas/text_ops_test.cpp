// fillText and strokeText drawn through the runner on a 200 × 100 canvas:
// where the glyphs land (alignment, baselines, max width, transforms), in
// which colour and strength, and their shadows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "canvas_pixels.h"

namespace qz {
namespace {

using test::Rgba;

// Sizes of canvas 1 that Drawn renders and ink scans; Drawn::draw's first command repeats 200 and
// 100 as literals.
constexpr uint32_t width = 200, height = 100;

// The box of the pixels that pass a test, right and bottom exclusive, and
// how many passed.
struct Ink {
    // Starting at the extreme ints lets the first passing pixel set all four edges; with none
    // passing the box stays inverted and count is 0, which is how tests see that nothing was
    // drawn.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    int count = 0;
    // Highest alpha among passing pixels, 0 when none pass; strength tests compare it with colour
    // alpha × global alpha, e.g. 0.5 × 0.5 of 255 gives about 64.
    int max_alpha = 0;
    // With pixels 99 and 100 inked, x0 is 99 and x1 is 101, so the centre is 100; meaningless when
    // count is 0.
    double centre_x() const { return (x0 + x1) / 2.0; }
};

// The default test counts any pixel with non-zero alpha as ink, whatever its colour.
Ink ink(const NativeState& native, const std::function<bool(const Rgba&)>& test = [](const Rgba& p) { return p[3] > 0; }) {
    Ink box;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba p = test::pixel_at(native, 1, x, y);
            if (!test(p)) continue;
            box.x0 = std::min(box.x0, static_cast<int>(x));
            box.y0 = std::min(box.y0, static_cast<int>(y));
            // The +1 keeps the right and bottom edges exclusive, so x1 - x0 is the inked width in
            // pixels.
            box.x1 = std::max(box.x1, static_cast<int>(x) + 1);
            box.y1 = std::max(box.y1, static_cast<int>(y) + 1);
            box.max_alpha = std::max(box.max_alpha, p[3]);
            ++box.count;
        }
    }
    return box;
}

// Keeps the NativeState after rendering so tests can inspect its caches and counters and draw
// again into the same state.
struct Drawn {
    NativeState native;
    explicit Drawn(const std::string& commands) { draw(commands); }
    void draw(const std::string& commands) {
        // Every draw opens with the same two ops, the second setting the 20px sans-serif font,
        // then appends commands and closes the array; commands must be ops with no leading or
        // trailing comma.
        render_canvas(native, 1, width, height, R"j([["cr",0,0,200,100],["ft","20px sans-serif"],)j" + commands + "]");
    }
    Ink ink(const std::function<bool(const Rgba&)>& test = [](const Rgba& p) { return p[3] > 0; }) const {
        return qz::ink(native, test);
    }
};

// Fill and shadow or stroke colours are told apart by which channel is zero, so antialiased edge
// pixels still count.
bool is_red(const Rgba& p) { return p[3] > 0 && p[0] > 0 && p[2] == 0; }
bool is_blue(const Rgba& p) { return p[3] > 0 && p[2] > 0 && p[0] == 0; }

// Red text at (50, 50) in Drawn's 20px font; most tests measure moves and changes against this
// draw.
const std::string hxgy = R"j(["fs","red"],["ftx","Hxgy",50,50])j";

TEST(TextOps, AlphabeticTextSitsOnItsBaseline) {
    const Ink box = Drawn(hxgy).ink();
    ASSERT_GT(box.count, 50);
    // Liberation Sans: capitals 0.73 em above the baseline, g and y 0.21 em below.
    EXPECT_NEAR(box.y0, 50 - 0.73 * 20, 1.5);
    EXPECT_NEAR(box.y1, 50 + 0.21 * 20, 1.5);
    EXPECT_NEAR(box.x0, 51, 1.5);
    // The ink ends about the text's measured width right of the origin x.
    EXPECT_NEAR(box.x1, 50 + 45.6, 2);
}

struct PlacementCase {
    const char* name;
    std::string state;  // ops before the text
    double dx, dy;      // the ink's move against left-aligned alphabetic text
};

TEST(TextOps, AlignmentsAndBaselinesMoveTheText) {
    const Ink plain = Drawn(hxgy).ink();
    // With this width, "center" moves the ink by about -22.8 and "end" by about -45.6.
    const double w = 45.5703125;  // the text's width
    const PlacementCase cases[] = {
        {"start", R"j(["ta","start"],)j", 0, 0},
        {"left", R"j(["ta","left"],)j", 0, 0},
        {"unknown align", R"j(["ta","middle"],)j", 0, 0},
        {"center", R"j(["ta","center"],)j", -w / 2, 0},
        {"end", R"j(["ta","end"],)j", -w, 0},
        {"right", R"j(["ta","right"],)j", -w, 0},
        {"top", R"j(["tb","top"],)j", 0, 0.8 * 20},
        {"hanging", R"j(["tb","hanging"],)j", 0, 0.8 * 20},
        {"middle", R"j(["tb","middle"],)j", 0, 0.32 * 20},
        {"bottom", R"j(["tb","bottom"],)j", 0, -0.22 * 20},
        {"ideographic", R"j(["tb","ideographic"],)j", 0, -0.22 * 20},
        {"unknown baseline", R"j(["tb","Top"],)j", 0, 0},
        {"translated", R"j(["x",1,0,0,1,10.25,-5],)j", 10, -5},
    };
    // The three cases with unknown keywords, including the capitalised "Top", expect no move: such
    // values leave the default left and alphabetic placement.
    for (const PlacementCase& c : cases) {
        const Ink moved = Drawn(c.state + hxgy).ink();
        EXPECT_NEAR(moved.x0 - plain.x0, c.dx, 1) << c.name;
        EXPECT_NEAR(moved.y0 - plain.y0, c.dy, 1) << c.name;
        // Cases only translate whole text, so the pixel count must match the plain draw exactly;
        // the 10.25 translation lands within 1 of a 10-pixel move.
        EXPECT_EQ(moved.count, plain.count) << c.name << ": a move keeps every pixel";
    }
}

TEST(TextOps, MaxWidthSqueezesTheText) {
    const Ink plain = Drawn(R"j(["fs","red"],["ta","center"],["ftx","Hxgy",100,50])j").ink();
    // 22.78 is half of the 45.57 width, so the ink is squeezed to half its width about the centred
    // x of 100, with its top unchanged.
    const Ink half = Drawn(R"j(["fs","red"],["ta","center"],["ftx","Hxgy",100,50,22.78])j").ink();
    EXPECT_NEAR(half.x1 - half.x0, (plain.x1 - plain.x0) / 2.0, 2);
    EXPECT_NEAR(half.centre_x(), 100, 1.5);
    EXPECT_EQ(half.y0, plain.y0);
    // A max width at or above the width, or not above 0, changes nothing.
    for (const char* max : {"45.58", "1000", "0", "-5"}) {
        const Ink same = Drawn(std::string(R"j(["fs","red"],["ta","center"],["ftx","Hxgy",100,50,)j") + max + "]").ink();
        EXPECT_EQ(same.count, plain.count) << max;
        EXPECT_EQ(same.x0, plain.x0) << max;
    }
}

// strokeText paints solid glyphs in the stroke colour rather than outlines: the blue ink has the
// fill's exact count and box, and the fill colour never shows.
TEST(TextOps, StrokeTextFillsTheGlyphsInTheStrokeColour) {
    const Ink filled = Drawn(hxgy).ink(is_red);
    const Drawn stroked(R"j(["fs","red"],["ss","blue"],["stx","Hxgy",50,50])j");
    EXPECT_EQ(stroked.ink(is_red).count, 0);
    const Ink blue = stroked.ink(is_blue);
    EXPECT_EQ(blue.count, filled.count);
    EXPECT_EQ(blue.x0, filled.x0);
    EXPECT_EQ(blue.y0, filled.y0);
}

struct StrengthCase {
    const char* name;
    std::string commands;
    int max_alpha;
};

// The colour's alpha and the global alpha both reach the pixels.
TEST(TextOps, TheTextDrawsAtTheColoursAlphaTimesTheGlobalAlpha) {
    const StrengthCase cases[] = {
        {"opaque", R"j(["fs","red"],["ftx","Hxgy",50,50])j", 255},
        {"colour alpha", R"j(["fs","rgba(255,0,0,0.5)"],["ftx","Hxgy",50,50])j", 128},
        {"global alpha", R"j(["fs","red"],["ga",0.5],["ftx","Hxgy",50,50])j", 128},
        {"both", R"j(["fs","rgba(255,0,0,0.5)"],["ga",0.5],["ftx","Hxgy",50,50])j", 64},
        {"transparent", R"j(["fs","transparent"],["ftx","Hxgy",50,50])j", 0},
        {"gradient: its first stop", R"j(["fs",{"g":"l","x0":0,"y0":0,"x1":200,"y1":0,"stops":[[0,"rgba(255,0,0,0.5)"],[1,"blue"]]}],["ftx","Hxgy",50,50])j", 128},
        {"gradient without a colour: black", R"j(["fs",{"g":"l","x0":0,"y0":0,"x1":200,"y1":0,"stops":[[0,"nonsense"],[1,"blue"]]}],["ftx","Hxgy",50,50])j", 255},
    };
    for (const StrengthCase& c : cases) {
        const Ink box = Drawn(c.commands).ink();
        EXPECT_NEAR(box.max_alpha, c.max_alpha, 1) << c.name;
    }
    // Index 6 is the last case; its ink must be black only, so any non-zero RGB channel fails, and
    // reordering cases breaks this check.
    EXPECT_EQ(Drawn(cases[6].commands).ink([](const Rgba& p) { return p[3] > 0 && (p[0] || p[1] || p[2]); }).count, 0);
}

// 10px text at (25, 25) under scale 2 maps to 20px at (50, 50); the ASSERT stops at the first
// differing pixel.
TEST(TextOps, TextUnderAScaleIsRasterizedAtTheDeviceSize) {
    // 10px text under scale 2 lands on the same pixels as 20px text.
    const Drawn big(hxgy);
    const Drawn scaled(R"j(["fs","red"],["ft","10px sans-serif"],["x",2,0,0,2,0,0],["ftx","Hxgy",25,25])j");
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            ASSERT_EQ(test::pixel_at(scaled.native, 1, x, y), test::pixel_at(big.native, 1, x, y)) << x << "," << y;
        }
    }
}

TEST(TextOps, RotatedTextIsDrawnTransformed) {
    // A quarter turn about (100, 50): the text runs down the canvas.
    const Ink turned = Drawn(R"j(["fs","red"],["x",0,1,-1,0,150,-50],["ftx","Hxgy",50,50])j").ink();
    const Ink plain = Drawn(hxgy).ink();
    EXPECT_NEAR(turned.x1 - turned.x0, plain.y1 - plain.y0, 2);
    EXPECT_NEAR(turned.y1 - turned.y0, plain.x1 - plain.x0, 2);
    // Rotated sampling changes antialiasing, so the count is only held within 20%.
    EXPECT_NEAR(turned.count, plain.count, plain.count * 0.2);
}

TEST(TextOps, AShadowIsAnOffsetCopyUnderTheText) {
    const Ink text = Drawn(hxgy).ink();
    const Drawn shadowed(R"j(["sc","blue"],["sx",2],["sy",2],)j" + hxgy);
    const Ink shadow = shadowed.ink(is_blue);
    // The shadow is drawn first: the red text keeps its top row where the blue copy would cover
    // it.
    EXPECT_EQ(shadowed.ink(is_red).y0, text.y0);
    EXPECT_EQ(shadow.x1, text.x1 + 2);
    EXPECT_EQ(shadow.y1, text.y1 + 2);
    EXPECT_EQ(shadow.max_alpha, 255);
    // Under a scale of 2 the offset is 2 × 2 device pixels.
    const Drawn scaled(R"j(["sc","blue"],["sx",2],["sy",2],["ft","10px sans-serif"],["x",2,0,0,2,0,0],["fs","red"],["ftx","Hxgy",25,25])j");
    EXPECT_EQ(scaled.ink(is_blue).x1, text.x1 + 4);
    EXPECT_EQ(scaled.ink(is_blue).y1, text.y1 + 4);
}

TEST(TextOps, ABlurredShadowSpreadsBeyondTheText) {
    const Ink text = Drawn(hxgy).ink();
    // Blur 4 at scale 1: radius 2, applied twice, so 4 pixels of spread.
    const Drawn blurred(R"j(["sc","blue"],["sb",4],["sy",30],)j" + hxgy);
    // Blue with no green marks shadow pixels, including those under red text.
    const Ink shadow = blurred.ink([](const Rgba& p) { return p[2] > 0 && p[1] == 0; });
    // The outermost pixels of the spread may round down to nothing.
    EXPECT_NEAR(shadow.x0, text.x0 - 4, 1);
    EXPECT_NEAR(shadow.x1, text.x1 + 4, 1);
    // The 30-pixel offset plus 4 pixels of spread sets the shadow's bottom edge.
    EXPECT_NEAR(shadow.y1, text.y1 + 30 + 4, 1);
    // The blur spreads alpha, so no shadow pixel stays fully opaque, yet the core keeps most of
    // it.
    EXPECT_LT(shadow.max_alpha, 255);
    EXPECT_GT(shadow.max_alpha, 100);
}

struct ShadowCase {
    const char* name;
    std::string commands;
    int max_shadow_alpha;  // of the shadow's pixels below the text
};

// The mended shadow cases: each shadow draws at its colour's alpha times
// the global alpha; unusable blurs do no harm.
TEST(TextOps, ShadowsDrawAtTheirColoursAlpha) {
    // The text sits at y 30 and each shadow 40 below, so blue pixels without red belong to the
    // shadow alone.
    const std::string text = R"j(["fs","red"],["ftx","Hxgy",50,30])j";
    // A max_shadow_alpha of -1 skips the alpha check and only asserts the text still draws; 1e39
    // exceeds the float range.
    const ShadowCase cases[] = {
        {"opaque", R"j(["sc","blue"],["sy",40],)j" + text, 255},
        {"half alpha colour", R"j(["sc","rgba(0,0,255,0.5)"],["sy",40],)j" + text, 128},
        {"half global alpha", R"j(["sc","blue"],["ga",0.5],["sy",40],)j" + text, 128},
        {"alpha 0: no shadow", R"j(["sc","rgba(0,0,255,0)"],["sb",3],["sy",40],)j" + text, 0},
        {"negative blur: sharp", R"j(["sc","blue"],["sb",-8],["sy",40],)j" + text, 255},
        {"infinite blur: capped", R"j(["sc","blue"],["sb",1e39],["sy",40],)j" + text, -1},
        {"infinite offset: none", R"j(["sc","blue"],["sy",1e39],)j" + text, 0},
    };
    for (const ShadowCase& c : cases) {
        const Drawn drawn(c.commands);
        const Ink shadow = drawn.ink([](const Rgba& p) { return p[2] > 0 && p[0] == 0; });
        if (c.max_shadow_alpha >= 0) {
            EXPECT_NEAR(shadow.max_alpha, c.max_shadow_alpha, 1) << c.name;
        }
        EXPECT_GT(drawn.ink(is_red).count, 50) << c.name << ": the text itself";
    }
}

TEST(TextOps, AShadowOffsetBackFromFarAwayShowsOnItsOwn) {
    const Ink text = Drawn(hxgy).ink();
    // The text at x -99950 lies far off the canvas while the 100000 offset brings its shadow back
    // to x 50, where hxgy's text would be.
    const Drawn drawn(R"j(["sc","blue"],["sb",2],["sx",100000],["fs","red"],["ftx","Hxgy",-99950,50])j");
    EXPECT_EQ(drawn.ink(is_red).count, 0);
    const Ink shadow = drawn.ink([](const Rgba& p) { return p[2] > 0; });
    EXPECT_NEAR(shadow.centre_x(), text.centre_x(), 1);
    // Under 64 KiB of sprites: nothing was rasterized across the 100000-pixel gap.
    EXPECT_LT(drawn.native.sprite_cache.bytes(), size_t{64} << 10);
}

TEST(TextOps, UnusableTextsAndTransformsDrawNothing) {
    // Empty text, a non-string text, a singular matrix, a non-finite x and a non-finite scale each
    // draw nothing.
    const char* cases[] = {
        R"j(["fs","red"],["ftx","",50,50])j",
        R"j(["fs","red"],["ftx",12,50,50])j",
        R"j(["fs","red"],["x",0,0,0,0,0,0],["ftx","Hxgy",50,50])j",
        R"j(["fs","red"],["ftx","Hxgy",1e39,50])j",
        R"j(["fs","red"],["x",1e39,0,0,1e39,0,0],["ftx","Hxgy",50,50])j",
    };
    for (const char* c : cases) EXPECT_EQ(Drawn(c).ink().count, 0) << c;
}

TEST(TextOps, AHugeScaleDrawsFromABoundedSprite) {
    // 40px under a scale of 50: the middle of the S fills the canvas.
    const Drawn drawn(R"j(["fs","red"],["ft","40px sans-serif"],["x",50,0,0,50,0,0],["ftx","Score",-10,1.8])j");
    EXPECT_GT(drawn.ink(is_red).count, 1000);
    // Whatever the transform, the cache holds no more than 4 bytes per pixel of max_sprite_pixels.
    EXPECT_LE(drawn.native.sprite_cache.bytes(), size_t{4} * max_sprite_pixels);
}

TEST(TextOps, TheSameTextDrawnAgainIsABlit) {
    Drawn drawn(R"j(["sc","blue"],["sb",2],)j" + hxgy);
    const size_t sprites = drawn.native.sprite_cache.size();
    const uint64_t layouts = drawn.native.font_system.layout_count();
    // Three redraws of the same shadowed text add no sprites and no layouts, so they are served
    // from the caches.
    for (int frame = 0; frame < 3; ++frame) drawn.draw(R"j(["sc","blue"],["sb",2],)j" + hxgy);
    EXPECT_EQ(drawn.native.sprite_cache.size(), sprites);
    EXPECT_EQ(drawn.native.font_system.layout_count(), layouts);
}

TEST(TextOps, TextKeepsInsideTheClip) {
    // The clip rectangle spans x 0 to 70, cutting the text: some ink remains but none reaches x
    // 70.
    const Ink clipped = Drawn(R"j(["r",0,0,70,100],["clip"],)j" + hxgy).ink();
    EXPECT_GT(clipped.count, 20);
    EXPECT_LE(clipped.x1, 70);
}

}  // namespace
}  // namespace qz
