#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "canvas/shadow_blur.h"

namespace qz {
namespace {

// The blur by its definition: every output byte the truncated mean of its
// window, edge pixels repeated; one pass along rows, then along columns.
Pixmap blurred_by_definition(const Pixmap& in, uint32_t radius) {
    const int64_t w = in.width, h = in.height, r = radius;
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

Pixmap filled(uint32_t w, uint32_t h, std::array<uint8_t, 4> value) {
    Pixmap p = Pixmap::transparent(w, h);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = value[i % 4];
    return p;
}

TEST(BoxBlur, ASinglePixelSpreadsIntoASquareOfTruncatedMeans) {
    Pixmap p = Pixmap::transparent(9, 9);
    std::fill_n(p.pixels.begin() + (4 * 9 + 4) * 4, 4, uint8_t{255});
    box_blur(p, 1);
    for (uint32_t y = 0; y < 9; ++y) {
        for (uint32_t x = 0; x < 9; ++x) {
            const uint8_t want = (x >= 3 && x <= 5 && y >= 3 && y <= 5) ? 28 : 0;
            for (int c = 0; c < 4; ++c) EXPECT_EQ(p.pixels[(y * 9 + x) * 4 + c], want) << x << "," << y;
        }
    }
}

TEST(BoxBlur, UniformAndEmptyPixmapsKeepTheirValues) {
    for (const auto& [w, h, radius] : {std::tuple{1u, 1u, 3u}, {7u, 5u, 2u}, {4u, 3u, 40u}}) {
        Pixmap one_colour = filled(w, h, {10, 20, 30, 40});
        const Pixmap before = one_colour;
        box_blur(one_colour, radius);
        EXPECT_EQ(one_colour.pixels, before.pixels) << w << "x" << h << " r" << radius;
        Pixmap empty = Pixmap::transparent(w, h);
        box_blur(empty, radius);
        EXPECT_EQ(empty.pixels, Pixmap::transparent(w, h).pixels);
    }
}

// The running sums give what the definition gives, radius beyond the
// pixmap included.
TEST(BoxBlur, MatchesTheDefinitionOnNoise) {
    std::mt19937 random(7);
    for (const auto& [w, h, radius] : {std::tuple{13u, 6u, 1u}, {6u, 13u, 2u}, {5u, 4u, 9u}, {1u, 8u, 3u}, {32u, 17u, 5u}}) {
        Pixmap noise = Pixmap::transparent(w, h);
        for (uint8_t& byte : noise.pixels) byte = static_cast<uint8_t>(random());
        const Pixmap want = blurred_by_definition(noise, radius);
        box_blur(noise, radius);
        EXPECT_EQ(noise.pixels, want.pixels) << w << "x" << h << " r" << radius;
    }
}

}  // namespace
}  // namespace qz
