/*
 * Checks how a surface format is chosen from the list a surface offers, together with the format
 * helpers behind that choice. The expected choices are the linear twin of the first sRGB format
 * when it is offered, the first format when all are sRGB, and Rgba8Unorm for an empty list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gpu/format.h"

namespace qz::gpu {
namespace {

// One list of offered formats and the format expected from it.
struct SurfaceFormatCase {
    std::vector<TextureFormat> supported;
    TextureFormat chosen;
};

TEST(SurfaceFormat, TheLinearTwinOfTheFirstSrgbFormatWinsWhenOffered) {
    using F = TextureFormat;
    // In the fifth case Rgba8Unorm comes first, but Bgra8Unorm, the twin of the first sRGB format,
    // wins. In the third case that twin is absent and Rgba16Float is taken.
    const std::vector<SurfaceFormatCase> cases = {
        {{F::Bgra8UnormSrgb, F::Bgra8Unorm}, F::Bgra8Unorm},
        {{F::Rgba16Float}, F::Rgba16Float},
        {{F::Bgra8UnormSrgb, F::Rgba16Float}, F::Rgba16Float},
        {{F::Rgba8UnormSrgb, F::Rgba8Unorm}, F::Rgba8Unorm},
        {{F::Rgba8Unorm, F::Bgra8UnormSrgb, F::Bgra8Unorm}, F::Bgra8Unorm},
        {{F::Bgra8UnormSrgb}, F::Bgra8UnormSrgb},  // all sRGB: the first
        {{}, F::Rgba8Unorm},
    };
    for (const auto& c : cases) EXPECT_EQ(choose_surface_format(c.supported), c.chosen);
}

TEST(SurfaceFormat, SrgbFormatsAndTheirTwins) {
    EXPECT_TRUE(is_srgb_format(TextureFormat::Rgba8UnormSrgb));
    EXPECT_TRUE(is_srgb_format(TextureFormat::Bgra8UnormSrgb));
    EXPECT_FALSE(is_srgb_format(TextureFormat::Rgba16Float));
    EXPECT_EQ(linear_twin(TextureFormat::Bgra8UnormSrgb), TextureFormat::Bgra8Unorm);
    // A format with no sRGB form is its own twin. Four 16-bit channels take 8 bytes per texel and
    // one 8-bit channel takes 1.
    EXPECT_EQ(linear_twin(TextureFormat::R8Unorm), TextureFormat::R8Unorm);
    EXPECT_EQ(bytes_per_texel(TextureFormat::Rgba16Float), 8u);
    EXPECT_EQ(bytes_per_texel(TextureFormat::R8Unorm), 1u);
}

}  // namespace
}  // namespace qz::gpu
