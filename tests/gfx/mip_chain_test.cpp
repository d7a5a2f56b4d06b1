// The CPU mip chain of scene textures: level counts and the rounded
// 2 × 2 average on premultiplied bytes.

#include <gtest/gtest.h>

#include <vector>

#include "gfx/mip_chain.h"

namespace qz {
namespace {

TEST(MipChain, LevelCounts) {
    struct Case {
        uint32_t width, height, levels;
    };
    const Case cases[] = {{300, 200, 9}, {256, 1, 1}, {1, 256, 1}, {1, 1, 1}, {2, 2, 2},
                          {256, 256, 9}, {255, 2, 8}, {16384, 16384, 15}, {3, 3, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(mip_level_count(c.width, c.height), c.levels) << c.width << "×" << c.height;
}

TEST(MipChain, SizesOfA300By200Chain) {
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{150, 100}, {75, 50}, {37, 25}, {18, 12},
                                                              {9, 6},     {4, 3},   {2, 1},   {1, 1}};
    MipLevel level{300, 200, std::vector<uint8_t>(300 * 200 * 4, 7)};
    for (const auto& [w, h] : expected) {
        level = next_mip_level(level.rgba, level.width, level.height);
        EXPECT_EQ(level.width, w);
        EXPECT_EQ(level.height, h);
        ASSERT_EQ(level.rgba.size(), size_t{w} * h * 4);
        EXPECT_EQ(level.rgba.front(), 7);  // a flat level stays flat
    }
}

TEST(MipChain, EachByteIsTheRoundedMeanOfFourTexels) {
    // Bytes 0, 0, 0, 3 average to (0 + 0 + 0 + 3 + 2) / 4 = 1; 1, 2, 2, 2
    // to (7 + 2) / 4 = 2 rounded down; 255 × 4 stays 255.
    std::vector<uint8_t> rgba{
        0, 1, 255, 10,  0, 2, 255, 20,  //
        0, 2, 255, 30,  3, 2, 255, 41,  //
    };
    MipLevel level = next_mip_level(rgba, 2, 2);
    ASSERT_EQ(level.width, 1u);
    ASSERT_EQ(level.height, 1u);
    EXPECT_EQ(level.rgba, (std::vector<uint8_t>{1, 2, 255, 25}));
}

TEST(MipChain, AThreeByThreeLevelUsesOnlyTheTopLeftTexels) {
    // Texels (0,0), (1,0), (0,1), (1,1) hold 4, 8, 12, 16; the last row and
    // column hold 200, which must not enter.
    std::vector<uint8_t> rgba(3 * 3 * 4, 200);
    auto set = [&rgba](uint32_t x, uint32_t y, uint8_t value) {
        for (size_t k = 0; k < 4; ++k) rgba[(y * 3 + x) * 4 + k] = value;
    };
    set(0, 0, 4);
    set(1, 0, 8);
    set(0, 1, 12);
    set(1, 1, 16);
    MipLevel level = next_mip_level(rgba, 3, 3);
    ASSERT_EQ(level.width, 1u);
    EXPECT_EQ(level.rgba, (std::vector<uint8_t>{10, 10, 10, 10}));  // (40 + 2) / 4
}

TEST(MipChain, AnOddSideRepeatsItsLastTexel) {
    // 5 × 2 gives 2 × 1; texel 1 averages columns 2 and 3. A 3 × 2 level
    // gives 1 × 1 from columns 0 and 1. An odd 1-texel remainder past the
    // edge reads the last column.
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            for (size_t k = 0; k < 4; ++k) rgba.push_back(static_cast<uint8_t>(x * 10));
    MipLevel level = next_mip_level(rgba, 5, 2);
    ASSERT_EQ(level.width, 2u);
    ASSERT_EQ(level.height, 1u);
    EXPECT_EQ(level.rgba[0], 5);   // (0 + 10 + 0 + 10 + 2) / 4
    EXPECT_EQ(level.rgba[4], 25);  // (20 + 30 + 20 + 30 + 2) / 4
    // 1 × 3 (a side of 1): the clamp repeats the single column.
    std::vector<uint8_t> column{8, 8, 8, 8, 16, 16, 16, 16, 100, 100, 100, 100};
    MipLevel narrow = next_mip_level(column, 1, 3);
    ASSERT_EQ(narrow.width, 1u);
    ASSERT_EQ(narrow.height, 1u);
    EXPECT_EQ(narrow.rgba[0], 12);  // (8 + 8 + 16 + 16 + 2) / 4
}

TEST(MipChain, PremultipliedEdgesDoNotDarken) {
    // An opaque red texel beside transparent ones: the average is a quarter
    // of the red at a quarter of the alpha, which is still pure red.
    std::vector<uint8_t> rgba{255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    MipLevel level = next_mip_level(rgba, 2, 2);
    EXPECT_EQ(level.rgba, (std::vector<uint8_t>{64, 0, 0, 64}));
}

TEST(MipChain, TooFewBytesGiveAnEmptyLevel) {
    std::vector<uint8_t> rgba(10, 1);
    EXPECT_TRUE(next_mip_level(rgba, 2, 2).rgba.empty());
}

}  // namespace
}  // namespace qz
