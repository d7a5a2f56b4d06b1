// The player end to end: games that write draw records, the frame header
// and lamps by hand (no three.js renderer) are shot at frame 41 in a
// 128 × 128 window, and the screenshot's pixels are checked. Scene
// geometry is in games/scenes.js; a point of world space lands on the
// pixel given beside each check.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "shot.h"

namespace qz {
namespace {

struct Rgb {
    int r, g, b;
};

// The scene's shot, or none after a failure reported to the test.
std::optional<test::Image> shoot(const std::string& mode, std::map<std::string, std::string> env = {}) {
    test::PlayerOptions options = test::shot_options("scenes.js", 128, 128);
    options.env = std::move(env);
    options.env["QZ_SETTINGS"] = "{\"mode\":\"" + mode + "\"}";
    auto [run, image] = test::shoot(options);
    EXPECT_EQ(run.exit_code, 0) << mode << ": " << run.err;
    EXPECT_EQ(run.err, "") << mode;
    EXPECT_TRUE(image.has_value()) << mode << ": " << run.out;
    if (!image) return std::nullopt;
    EXPECT_EQ(image->width, 128u);
    EXPECT_EQ(image->height, 128u);
    if (image->width != 128 || image->height != 128) return std::nullopt;
    return image;
}

Rgb at(const test::Image& image, uint32_t x, uint32_t y) {
    const uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2]};
}

int encoded(double linear) {
    double e = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(e * 255.0));
}

// The scenes' background, linear (0.2, 0.4, 0.6), sRGB-encoded.
const Rgb background{encoded(0.2), encoded(0.4), encoded(0.6)};

void expect_near(Rgb actual, Rgb expected, int tolerance, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

TEST(FrameShot, TheClearColourIsSrgbEncoded) {
    auto image = shoot("quad");
    ASSERT_TRUE(image);
    EXPECT_EQ(background.r, 124);
    EXPECT_EQ(background.g, 170);
    EXPECT_EQ(background.b, 203);
    expect_near(at(*image, 2, 2), background, 0, "top left corner");
    expect_near(at(*image, 125, 125), background, 0, "bottom right corner");
}

TEST(FrameShot, AnOpaqueQuadLandsWhereTheCameraPutsIt) {
    auto image = shoot("quad");
    ASSERT_TRUE(image);
    // The quad covers x -2.5..0, y 0..2.5: pixels 32..64 across, 32..64 down.
    expect_near(at(*image, 48, 48), {255, 0, 0}, 0, "quad centre");
    expect_near(at(*image, 34, 34), {255, 0, 0}, 0, "near its top left corner");
    expect_near(at(*image, 62, 62), {255, 0, 0}, 0, "near its bottom right corner");
    expect_near(at(*image, 48, 29), background, 0, "above");
    expect_near(at(*image, 48, 67), background, 0, "below");
    expect_near(at(*image, 29, 48), background, 0, "left");
    expect_near(at(*image, 67, 48), background, 0, "right");
}

TEST(FrameShot, TheNearerQuadHidesTheFartherOne) {
    auto image = shoot("depth");
    ASSERT_TRUE(image);
    // Near blue (z 1): pixels 48..96 by 48..80; far yellow (z -1): 21..75 by
    // 53..75. The blue one is written first.
    expect_near(at(*image, 60, 64), {0, 0, 255}, 0, "overlap");
    expect_near(at(*image, 30, 64), {255, 255, 0}, 0, "far quad alone");
    expect_near(at(*image, 90, 64), {0, 0, 255}, 0, "near quad alone");
    expect_near(at(*image, 60, 50), {0, 0, 255}, 0, "near quad above the far one");
    expect_near(at(*image, 10, 64), background, 0, "outside both");
}

TEST(FrameShot, ATransparentQuadBlendsOverAnOpaqueOne) {
    auto image = shoot("transparent");
    ASSERT_TRUE(image);
    // Half-white (z 1): 48..96 by 48..80; red (z 0): 26..77 by 45..83.
    // Blending happens on encoded values.
    expect_near(at(*image, 60, 64), {255, 128, 128}, 1, "white over red");
    expect_near(at(*image, 35, 64), {255, 0, 0}, 0, "red alone");
    expect_near(at(*image, 88, 64), {(255 + background.r + 1) / 2, (255 + background.g + 1) / 2,
                                     (255 + background.b + 1) / 2},
                1, "white over the background");
}

TEST(FrameShot, ALampLightsTheSurfaceNearIt) {
    auto image = shoot("lamp");
    ASSERT_TRUE(image);
    // The wall spans 26..102 by 38..90; the lamp is 1.5 in front of the
    // wall point at pixel (45, 64). Nothing else lights the wall.
    const Rgb near_lamp = at(*image, 45, 64);
    const Rgb far_side = at(*image, 96, 64);
    EXPECT_GT(near_lamp.r, 230);
    EXPECT_EQ(near_lamp.r, near_lamp.g);
    EXPECT_EQ(near_lamp.r, near_lamp.b);
    EXPECT_LT(far_side.r, near_lamp.r - 100);
    EXPECT_GT(far_side.r, 20);  // lit, only less
    // Light falls off with distance: brightness drops from the lamp outward.
    EXPECT_GT(at(*image, 60, 64).r, far_side.r);
    EXPECT_LT(at(*image, 60, 64).r, near_lamp.r + 1);
    expect_near(at(*image, 10, 64), background, 0, "outside the wall");
}

TEST(FrameShot, AQuadCastsAShadowOntoTheGround) {
    auto shadowed = shoot("shadow");
    auto unshadowed = shoot("noshadow");
    ASSERT_TRUE(shadowed && unshadowed);
    // Ground point (0, 0, 1.1), in the shadow, is pixel (64, 76); (-3, 0,
    // 1.1) at (21, 76) and (0, 0, 2.6) at (64, 95) are lit.
    const Rgb in_shadow = at(*shadowed, 64, 76);
    const Rgb lit_side = at(*shadowed, 21, 76);
    const Rgb lit_front = at(*shadowed, 64, 95);
    EXPECT_GT(lit_side.r, 200);
    EXPECT_GT(lit_front.r, 200);
    EXPECT_LT(in_shadow.r, lit_side.r - 80);
    EXPECT_GT(in_shadow.r, 40);  // the sky still lights it
    // The same spot without shadows is lit like the rest of the ground.
    expect_near(at(*unshadowed, 64, 76), lit_side, 2, "no shadow");
    expect_near(at(*unshadowed, 21, 76), lit_side, 0, "lit side unchanged");
}

TEST(FrameShot, HalfRenderScaleGivesTheSameImageAtLowerDetail) {
    auto full = shoot("quad");
    auto half = shoot("quad", {{"QZ_RSCALE", "0.5"}});
    ASSERT_TRUE(full && half);
    // Flat areas match.
    expect_near(at(*half, 48, 48), at(*full, 48, 48), 0, "quad centre");
    expect_near(at(*half, 2, 2), at(*full, 2, 2), 0, "background");
    expect_near(at(*half, 48, 29), background, 0, "above the quad");
    // The 1.5-pixel bar at column 80: its middle column is solid green at
    // full scale; at half scale no pixel of it is.
    auto brightest_green = [](const test::Image& image) {
        int best = 0;
        for (uint32_t x = 70; x < 90; ++x) best = std::max(best, image.pixel(x, 80)[1] - image.pixel(x, 80)[2]);
        return best;
    };
    EXPECT_EQ(at(*full, 80, 80).g, 255);
    EXPECT_EQ(at(*full, 80, 80).r, 0);
    EXPECT_EQ(brightest_green(*full), 255);
    EXPECT_LT(brightest_green(*half), 200);
    EXPECT_GT(brightest_green(*half), 20);  // still there, only blurred
}

// The largest channel difference of two shots over all pixels.
int largest_difference(const test::Image& a, const test::Image& b) {
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        worst = std::max(worst, std::abs(int{a.rgba[i]} - int{b.rgba[i]}));
    }
    return worst;
}

int channel_sum(Rgb c) { return c.r + c.g + c.b; }

// Checks that every pixel showing the sky (the colour of the top left
// corner) without ambient occlusion has exactly that colour with it, and
// answers how many there are.
int sky_pixels_kept(const test::Image& plain, const test::Image& with_ao) {
    const Rgb sky = at(plain, 2, 2);
    int count = 0;
    for (uint32_t y = 0; y < plain.height; ++y) {
        for (uint32_t x = 0; x < plain.width; ++x) {
            const Rgb c = at(plain, x, y);
            if (c.r != sky.r || c.g != sky.g || c.b != sky.b) continue;
            ++count;
            const Rgb kept = at(with_ao, x, y);
            EXPECT_TRUE(kept.r == sky.r && kept.g == sky.g && kept.b == sky.b) << "sky pixel " << x << ", " << y;
            if (kept.r != sky.r || kept.g != sky.g || kept.b != sky.b) return count;
        }
    }
    return count;
}

TEST(FrameShot, TwentyLampsLightTheirQuadsThroughTheClusters) {
    auto image = shoot("lamps20");
    ASSERT_TRUE(image);
    // Quad i's centre is pixel (25 + 19.2 × (i % 5), 35 + 19.2 × (i / 5));
    // the header holds lamps 0 to 7 only.
    auto centre = [&](int i) {
        return at(*image, static_cast<uint32_t>(25.6 + 19.2 * (i % 5)), static_cast<uint32_t>(35.2 + 19.2 * (i / 5)));
    };
    const Rgb first = centre(0);
    EXPECT_GT(first.r, 200);
    for (int i = 1; i < 20; ++i) expect_near(centre(i), first, 1, ("quad " + std::to_string(i)).c_str());
    EXPECT_GT(centre(15).r, 200) << "lamp 15 of 20";
    // Each lamp reaches 0.8, less than the distance to its quad's corners.
    EXPECT_LT(at(*image, 20, 89).r, first.r - 100) << "corner of quad 15";
    expect_near(at(*image, 35, 35), background, 0, "between quads");
}

TEST(FrameShot, ClusterTimingPrintsALineEvery120Frames) {
    // A screenshot run draws 42 frames: the line of the first one only.
    test::PlayerOptions options = test::shot_options("scenes.js", 128, 128);
    options.env = {{"QZ_SETTINGS", "{\"mode\":\"lamps20\"}"}, {"QZ_CLTIME", ""}};
    const test::PlayerRun run = test::shoot(options).run;
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> lines;
    for (const std::string& line : test::lines_of(run.err))
        if (line.starts_with("кластеры:")) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("кластеры: ламп 20 за [0-9]+\\.[0-9]{2} мс"))) << lines[0];
}

TEST(FrameShot, BloomMakesABrightQuadGlowPastItsEdges) {
    auto plain = shoot("bright");
    auto glow = shoot("glow");
    auto no_glow = shoot("noglow");
    ASSERT_TRUE(plain && glow && no_glow);
    // The quad covers pixels 51..77 each way. Bloom strength 0 is no bloom,
    // and the colour grade comes only with bloom.
    EXPECT_EQ(largest_difference(*plain, *no_glow), 0);
    expect_near(at(*plain, 64, 84), background, 0, "below the quad, without bloom");
    EXPECT_GT(channel_sum(at(*glow, 64, 84)), channel_sum(background) + 60) << "glow below the quad";
    EXPECT_GT(channel_sum(at(*glow, 84, 64)), channel_sum(background) + 60) << "glow right of the quad";
    EXPECT_GE(at(*glow, 64, 64).r, at(*plain, 64, 64).r);
    // The glow only ever adds light: the rest of the frame stays as it was
    // or brightens.
    for (size_t i = 0; i < glow->rgba.size(); ++i)
        ASSERT_GE(int{glow->rgba[i]}, int{plain->rgba[i]} - 1) << "byte " << i;
}

TEST(FrameShot, AmbientOcclusionDarkensTheGroundBesideABoxOnly) {
    auto box = shoot("box");
    auto box_ao = shoot("boxao");
    auto plane = shoot("plane");
    auto plane_ao = shoot("planeao");
    ASSERT_TRUE(box && box_ao && plane && plane_ao);
    // Ground (0, 0, 0.68) is pixel (64, 86), 0.18 in front of the box;
    // (0.7, 0, 0.3) is (84, 82), 0.2 beside it; (0, 0, 2) is (64, 110).
    EXPECT_LT(channel_sum(at(*box_ao, 64, 86)), channel_sum(at(*box, 64, 86)) - 30) << "in front of the box";
    EXPECT_LT(channel_sum(at(*box_ao, 84, 82)), channel_sum(at(*box, 84, 82)) - 30) << "beside the box";
    expect_near(at(*box_ao, 64, 110), at(*box, 64, 110), 1, "ground away from the box");
    // A lone plane has no crease to darken.
    EXPECT_LE(largest_difference(*plane, *plane_ao), 1);
    // Sky pixels keep their colour exactly.
    EXPECT_GT(sky_pixels_kept(*box, *box_ao), 6000);
}

TEST(FrameShot, AmbientOcclusionLeavesTheSkyBesideACreaseExact) {
    auto corner = shoot("corner");
    auto corner_ao = shoot("cornerao");
    ASSERT_TRUE(corner && corner_ao);
    // The inside corner's crease is pixel column 64, from row 50 to row 78
    // where the walls end against the sky.
    EXPECT_LT(channel_sum(at(*corner_ao, 64, 64)), channel_sum(at(*corner, 64, 64)) - 60) << "the crease";
    EXPECT_GT(sky_pixels_kept(*corner, *corner_ao), 8000);
}

TEST(FrameShot, AmbientOcclusionLeavesOnePixelWideGeometryAsItIs) {
    auto bar = shoot("bar");
    auto bar_ao = shoot("barao");
    ASSERT_TRUE(bar && bar_ao);
    // The bar is column 64, rows 45 to 83, with sky on both sides: no
    // surface to take a normal from, so no occlusion (and no black pixels).
    EXPECT_EQ(at(*bar, 64, 64).r, 255);
    for (uint32_t y = 46; y < 83; ++y) expect_near(at(*bar_ao, 64, y), at(*bar, 64, y), 1, "bar pixel");
    EXPECT_EQ(largest_difference(*bar, *bar_ao), 0);
}

}  // namespace
}  // namespace qz
