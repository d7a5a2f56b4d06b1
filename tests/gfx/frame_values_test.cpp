/*
 * Checks the renderer's pure helpers without a window: the scaled render size, the clear colour
 * taken from the header's background and sRGB encoded, the conversion of read-back bytes into
 * tight RGBA rows, and the rounded capacities of geometry buffers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gfx/geometry_store.h"
#include "gfx/renderer.h"

namespace qz {
namespace {

TEST(RenderSize, ScalesAndRoundsEachSideAndNeverGivesZero) {
    struct Case {
        uint32_t width, height;
        float scale;
        uint32_t render_width, render_height;
    };
    // 5 × 0.5 = 2.5 rounds to 3 and 3 × 0.5 = 1.5 rounds to 2; 1001 × 0.7 = 700.7 gives 701; 1 ×
    // 0.4 rounds to 0 and is raised to 1.
    for (Case c : {Case{1000, 600, 0.5f, 500, 300}, {1, 1, 0.4f, 1, 1}, {1280, 720, 1.0f, 1280, 720},
                   {5, 3, 0.5f, 3, 2}, {1001, 601, 0.7f, 701, 421}}) {
        auto size = render_size_for_scale(c.width, c.height, c.scale);
        EXPECT_EQ(size[0], c.render_width) << c.width << " " << c.scale;
        EXPECT_EQ(size[1], c.render_height) << c.height << " " << c.scale;
    }
}

TEST(ClearColour, BackgroundIsClampedAndSrgbEncoded) {
    std::vector<float> head(frame_header_floats, 0.0f);
    // Slots 116 to 118 feed red, green and blue: 2 clamps to 1 and NaN becomes 0, while alpha
    // comes out as 1.
    head[116] = 0.5f;
    head[117] = 2.0f;
    head[118] = std::numeric_limits<float>::quiet_NaN();
    auto colour = encoded_clear_colour(head);
    EXPECT_NEAR(colour[0], 1.055 * std::pow(0.5, 1 / 2.4) - 0.055, 1e-12);
    EXPECT_NEAR(colour[1], 1.0, 1e-12);
    EXPECT_EQ(colour[2], 0.0);
    EXPECT_EQ(colour[3], 1.0);
    head[116] = 0.002f;  // the linear segment
    EXPECT_NEAR(encoded_clear_colour(head)[0], 12.92 * 0.002, 1e-7);
    head[116] = -1.0f;
    EXPECT_EQ(encoded_clear_colour(head)[0], 0.0);
}

TEST(FrameBytes, RowPaddingIsSkippedAndAlphaIsOpaque) {
    // A window 1000 pixels wide copied with rows of 4096 bytes.
    const uint32_t width = 1000;
    const uint32_t height = 2;
    // Each row holds 4000 bytes of pixels within a 4096-byte pitch; the filler value 7 fills the
    // padding and every byte not set below.
    const uint32_t pitch = 4096;
    std::vector<std::byte> bytes(pitch * height, std::byte{7});
    bytes[pitch + 4 * 999 + 0] = std::byte{1};
    bytes[pitch + 4 * 999 + 1] = std::byte{2};
    bytes[pitch + 4 * 999 + 2] = std::byte{3};
    bytes[pitch + 4 * 999 + 3] = std::byte{0};
    auto rgba = frame_bytes_to_rgba(bytes, width, height, pitch, gpu::TextureFormat::Rgba8Unorm);
    ASSERT_EQ(rgba.size(), width * height * 4u);
    // Index 7996 is the last pixel of the second row; its alpha of 0 and the first pixel's alpha
    // of 7 both come out as 255.
    size_t last = (width * 2 - 1) * 4;
    EXPECT_EQ(rgba[last + 0], 1);
    EXPECT_EQ(rgba[last + 2], 3);
    EXPECT_EQ(rgba[last + 3], 255);
    EXPECT_EQ(rgba[3], 255);
}

TEST(FrameBytes, BgraRedIsWrittenAsRed) {
    // The bytes are in blue, green, red, alpha order, so the 255 in the third byte is red.
    std::vector<std::byte> bgra{std::byte{0}, std::byte{0}, std::byte{255}, std::byte{255}};
    auto rgba = frame_bytes_to_rgba(bgra, 1, 1, 4, gpu::TextureFormat::Bgra8Unorm);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(FrameBytes, RenderTargetPixelsKeepTheirAlpha) {
    // A Bgra8Unorm target's red at alpha 0.4 reads back as RGBA red at 102.
    std::vector<std::byte> bgra{std::byte{0}, std::byte{0}, std::byte{255}, std::byte{102}};
    // PixelAlpha::kept leaves 102, which is 0.4 of 255, where the default writes 255.
    auto rgba = frame_bytes_to_rgba(bgra, 1, 1, 4, gpu::TextureFormat::Bgra8Unorm, PixelAlpha::kept);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 0, 0, 102}));
}

TEST(GeometryCapacity, NewGeometriesFitExactlyAndGrownOnesGetHalfAgain) {
    // New capacities are ceil16 of the request, with 16 as the least (0 gives 16); grown ones take
    // 1.5 times, rounded up, so 176 gives 264 and then 272, and 4 gives 6 and then 16.
    EXPECT_EQ(new_vertex_capacity(132, false), 144u);
    EXPECT_EQ(new_index_capacity(12, false), 16u);
    EXPECT_EQ(new_index_capacity(0, false), 16u);
    EXPECT_EQ(new_vertex_capacity(176, true), 272u);
    EXPECT_EQ(new_index_capacity(16, true), 32u);  // ceil16(24)
    EXPECT_EQ(new_index_capacity(24, true), 48u);
    EXPECT_EQ(new_index_capacity(4, true), 16u);
    EXPECT_EQ(ceil16(17), 32u);
    EXPECT_EQ(ceil16(32), 32u);
}

}  // namespace
}  // namespace qz
