/*
 * Checks that box_blur, which works in place on a four-byte-per-pixel pixmap, leaves transparent
 * and uniform pixmaps unchanged, turns one opaque pixel into a small square, and handles radii
 * wider than the pixmap. A reference blur computed straight from the definition is compared with
 * box_blur on random noise. The reference does a full row pass into a separate pixmap, and the
 * column pass then reads only that pixmap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <tuple>
#include <utility>

#include "canvas/shadow_blur.h"

namespace qz {
namespace {

// The blur by its definition: every output byte the truncated mean of its
// window, edge pixels repeated; one pass along rows, then along columns.
Pixmap blurred_by_definition(const Pixmap& in, int radius) {
    const int64_t w = in.width, h = in.height, r = radius;
    // Clamping each coordinate repeats the edge pixels. With radius 5 at x = 0, indices -5 to 0
    // all read column 0.
    const auto byte = [](const Pixmap& p, int64_t x, int64_t y, int c) {
        x = std::clamp<int64_t>(x, 0, p.width - 1);
        y = std::clamp<int64_t>(y, 0, p.height - 1);
        return p.pixels[static_cast<size_t>((y * p.width + x) * 4 + c)];
    };
    Pixmap rows = Pixmap::transparent(in.width, in.height);
    Pixmap out = Pixmap::transparent(in.width, in.height);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                // The sum is at most (2r + 1) * 255, so 32 bits hold it for any radius the tests
                // use.
                uint32_t sum = 0;
                for (int64_t k = -r; k <= r; ++k) sum += byte(in, x + k, y, c);
                rows.pixels[static_cast<size_t>((y * w + x) * 4 + c)] = static_cast<uint8_t>(sum / (2 * r + 1));
            }
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                uint32_t sum = 0;
                for (int64_t k = -r; k <= r; ++k) sum += byte(rows, x, y + k, c);
                out.pixels[static_cast<size_t>((y * w + x) * 4 + c)] = static_cast<uint8_t>(sum / (2 * r + 1));
            }
    return out;
}

Pixmap filled(uint32_t w, uint32_t h, std::array<uint8_t, 4> pixel) {
    Pixmap pixmap = Pixmap::transparent(w, h);
    for (size_t i = 0; i < pixmap.pixels.size(); ++i) pixmap.pixels[i] = pixel[i % 4];
    return pixmap;
}

TEST(ShadowBlur, TransparentAndUniformPixmapsStayAsTheyAre) {
    // These cases include a radius of 20 over a 3x3 pixmap and a single pixel, so the windows are
    // made mostly of repeated edge pixels.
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
            // For radius 1, the row pass gives 255 / 3 = 85 at x = 3 to 5. The column pass then
            // gives 85 / 3 = 28, truncated, at y = 3 to 5.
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
    // Traced: the row pass gives 1275 / 11 = 115 on the left and 1530 / 11 = 139 on the right.
    // With a height of 1, the column pass averages 11 copies of each and leaves both values as
    // they are.
    EXPECT_GT(pixmap.pixels[3], 0);
}

// The running sums give what the definition gives, radius beyond the
// pixmap included.
TEST(ShadowBlur, MatchesTheDefinitionOnNoise) {
    // A fixed seed makes every run use the same noise, so a failure can be repeated.
    std::mt19937 random(7);
    for (const auto& [w, h, radius] : {std::tuple{13u, 6u, 1}, {6u, 13u, 2}, {5u, 4u, 9}, {1u, 8u, 3}, {32u, 17u, 5}}) {
        Pixmap noise = Pixmap::transparent(w, h);
        for (uint8_t& byte : noise.pixels) byte = static_cast<uint8_t>(random());
        // The expected result is taken before box_blur overwrites noise in place.
        const Pixmap want = blurred_by_definition(noise, radius);
        box_blur(noise, radius);
        EXPECT_EQ(noise.pixels, want.pixels) << w << "x" << h << " r" << radius;
    }
}

}  // namespace
}  // namespace qz
