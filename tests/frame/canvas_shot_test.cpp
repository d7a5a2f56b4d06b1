// A canvas game end to end: page canvases reach the screen as layers over
// the scene, with their rectangles and opacity, an image decoded from a
// data URL draws into them and a broken one fires its error event; shot by
// QZ_SHOT in a 128 × 128 window (games/canvas_page.js).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shot.h"

namespace qz {
namespace {

struct Expected {
    const char* what;
    uint32_t x, y;
    int r, g, b;
    int tolerance;
};

TEST(CanvasShot, PageCanvasesShowTheirDrawingOverTheScene) {
    const auto [run, image] = test::shoot(test::shot_options("canvas_page.js", 128, 128));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(image.has_value()) << run.out;
    ASSERT_EQ(image->width, 128u);
    ASSERT_EQ(image->height, 128u);
    const uint8_t* background = image->pixel(60, 110);
    const Expected expected[] = {
        {"filled rectangle", 20, 20, 255, 0, 0, 0},
        {"gradient bar, left", 2, 60, 2, 2, 2, 4},
        {"gradient bar, middle", 64, 60, 128, 128, 128, 4},
        {"arc", 96, 28, 255, 255, 0, 0},
        {"drawn canvas", 20, 90, 0, 255, 0, 0},
        {"decoded image, left pixel", 47, 75, 255, 0, 0, 0},
        {"decoded image, transparent pixel", 57, 75, background[0], background[1], background[2], 0},
        // Drawn once the broken image's error event came; under the veil.
        {"mark of the broken image", 124, 124, 128, 0, 255, 2},
        // Half-opaque blue over the scene's background.
        {"veil", 100, 100, background[0] / 2, background[1] / 2, (background[2] + 255) / 2, 2},
    };
    for (const Expected& e : expected) {
        const uint8_t* p = image->pixel(e.x, e.y);
        EXPECT_NEAR(p[0], e.r, e.tolerance) << e.what;
        EXPECT_NEAR(p[1], e.g, e.tolerance) << e.what;
        EXPECT_NEAR(p[2], e.b, e.tolerance) << e.what;
    }
    // The hidden canvas (white over everything) is not shown.
    const uint8_t* corner = image->pixel(2, 2);
    EXPECT_FALSE(corner[0] == 255 && corner[1] == 255 && corner[2] == 255);
}

}  // namespace
}  // namespace qz
