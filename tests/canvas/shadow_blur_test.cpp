#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "canvas/shadow_blur.h"

namespace qz {
namespace {

Pixmap filled(uint32_t w, uint32_t h, std::array<uint8_t, 4> pixel) {
    Pixmap pixmap = Pixmap::transparent(w, h);
    for (size_t i = 0; i < pixmap.pixels.size(); ++i) pixmap.pixels[i] = pixel[i % 4];
    return pixmap;
}

TEST(ShadowBlur, TransparentAndUniformPixmapsStayAsTheyAre) {
    for (const auto& [pixmap, radius] : {std::pair{filled(5, 4, {0, 0, 0, 0}), 2}, std::pair{filled(7, 3, {10, 20, 30, 40}), 3},
                                        std::pair{filled(3, 3, {1, 2, 3, 4}), 20}, std::pair{filled(1, 1, {9, 8, 7, 6}), 1}}) {
        Pixmap blurred = pixmap;
        box_blur(blurred, radius);
        EXPECT_EQ(blurred.pixels, pixmap.pixels) << radius;
    }
}

TEST(ShadowBlur, AWhitePixelBecomesATentOfTruncatedThirds) {
    Pixmap pixmap = Pixmap::transparent(9, 9);
    for (int c = 0; c < 4; ++c) pixmap.pixels[(4 * 9 + 4) * 4 + static_cast<size_t>(c)] = 255;
    box_blur(pixmap, 1);
    for (uint32_t y = 0; y < 9; ++y) {
        for (uint32_t x = 0; x < 9; ++x) {
            const bool inside = x >= 3 && x <= 5 && y >= 3 && y <= 5;
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(pixmap.pixels[(y * 9 + x) * 4 + static_cast<size_t>(c)], inside ? 28 : 0) << x << "," << y;
        }
    }
}

TEST(ShadowBlur, ARadiusLargerThanThePixmapRepeatsTheEdges) {
    Pixmap pixmap = Pixmap::transparent(2, 1);
    pixmap.pixels = {0, 0, 0, 0, 255, 255, 255, 255};
    box_blur(pixmap, 5);
    // Window of 11: 6 copies of the left pixel and 5 of the right, or the
    // other way round; twice.
    EXPECT_LT(pixmap.pixels[3], pixmap.pixels[7]);
    EXPECT_GT(pixmap.pixels[3], 0);
}

}  // namespace
}  // namespace qz
