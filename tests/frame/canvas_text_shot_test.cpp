// Canvas text end to end: measured and drawn by the player, shown as a
// screen layer and shot by QZ_SHOT (games/canvas_text.js).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shot.h"

namespace qz {
namespace {

TEST(CanvasTextShot, TextIsDrawnWithItsShadowAndMeasuredToItsInk) {
    const auto [run, image] = test::shoot(test::shot_options("canvas_text.js", 160, 100));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_TRUE(image.has_value()) << run.out;

    // The ink of the text (black), of its shadow (blue) and the bar (red).
    int text_right = -1, shadow_right = -1, bar_right = -1, text_pixels = 0;
    for (uint32_t y = 0; y < 100; ++y) {
        for (uint32_t x = 0; x < 160; ++x) {
            const uint8_t* p = image->pixel(x, y);
            const int ix = static_cast<int>(x);
            if (p[0] < 60 && p[1] < 60 && p[2] < 60) {
                text_right = std::max(text_right, ix);
                ++text_pixels;
            }
            if (p[0] < 60 && p[1] < 60 && p[2] > 200) shadow_right = std::max(shadow_right, ix);
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) bar_right = std::max(bar_right, ix);
        }
    }
    EXPECT_GT(text_pixels, 200);
    EXPECT_EQ(shadow_right, text_right + 4);
    // "y" ends a little inside its advance.
    EXPECT_NEAR(bar_right, text_right, 3);
    EXPECT_NEAR(bar_right, 10 + 91.14, 1.5);
}

}  // namespace
}  // namespace qz
