/*
 * Exercises render_text_sprite, text_sprite_key and SpriteCache. render_text_sprite lays out a
 * font and text at a scale, rasterizes them into the NativeState's sprite_cache and returns the
 * entry's key, or nothing when it cannot draw; made looks the key up again to reach the sprite.
 * The tests pin down the sprite's geometry (4 pixels added to each side's length, height from 1.3
 * × font size × scale), how colour and alpha are split between sprite and blit, how scales round
 * into keys, the size limits for huge scales, and the cache's all-at-once eviction.
 */
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "canvas/native_state.h"
#include "canvas/text_measure.h"
#include "canvas/text_sprite.h"
#include "canvas_pixels.h"

namespace qz {
namespace {

constexpr Color sky{0, 128 / 255.0f, 1, 1};

// Returns a reference into the cache, or a static empty sprite when no key came back or the lookup
// misses, so a failing test reports an EXPECT instead of dereferencing null.
const TextSprite& made(NativeState& native, const char* font, const char* text, Color color, float scale) {
    const std::optional<std::string> key = render_text_sprite(native, font, text, color, scale);
    EXPECT_TRUE(key.has_value()) << font << " " << text;
    static const TextSprite none;
    const TextSprite* sprite = key ? native.sprite_cache.find(*key) : nullptr;
    return sprite ? *sprite : none;
}

TEST(TextSprite, AnEmptyTextIsATransparentMargin) {
    NativeState native;
    const TextSprite& sprite = made(native, "20px sans-serif", "", sky, 1.5f);
    EXPECT_EQ(sprite.pixels.width, 4u);
    // 20px at scale 1.5 is 30 device px; 1.3 × 30 = 39, plus 4 gives 43 rows, while the empty
    // text's width of 0 leaves only the 4 margin columns.
    EXPECT_EQ(sprite.pixels.height, static_cast<uint32_t>(std::ceil(1.3 * 30)) + 4);
    EXPECT_TRUE(std::all_of(sprite.pixels.pixels.begin(), sprite.pixels.pixels.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(sprite.text_width, 0);
    EXPECT_FLOAT_EQ(sprite.baseline, 20);
}

TEST(TextSprite, GlyphsTakeTheTextColourAtFullStrength) {
    NativeState native;
    // The colour's alpha of 0.25 is not baked in: every fully covered pixel holds the RGB at alpha
    // 255.
    const TextSprite& sprite = made(native, "24px sans-serif", "Hxgy", Color{0, 128 / 255.0f, 1, 0.25f}, 1);
    int solid = 0;
    for (uint32_t y = 0; y < sprite.pixels.height; ++y) {
        for (uint32_t x = 0; x < sprite.pixels.width; ++x) {
            const auto p = test::pixel_at(sprite.pixels, x, y);
            if (p[3] == 255) {
                ++solid;
                EXPECT_EQ(p, (std::array<int, 4>{0, 128, 255, 255}));
            }
        }
    }
    EXPECT_GT(solid, 40);
    EXPECT_NEAR(sprite.text_width, measure_text(native, "24px sans-serif", "Hxgy"), 0.01);
    EXPECT_GT(sprite.baseline, 0.7 * 24);
    EXPECT_LT(sprite.baseline, 1.1 * 24);
    // The sprite's width is the measured width rounded up, plus the same 4-pixel margin as the
    // empty text.
    EXPECT_EQ(sprite.pixels.width, static_cast<uint32_t>(std::ceil(sprite.text_width)) + 4);
    // The colour's alpha is the blit's: the opaque colour shares the sprite.
    render_text_sprite(native, "24px sans-serif", "Hxgy", sky, 1);
    EXPECT_EQ(native.sprite_cache.size(), 1u);
}

TEST(TextSprite, ColourGlyphsKeepTheirOwnColours) {
    NativeState native;
    // The text colour is black, yet many pixels have red above 150: the emoji's own colours
    // survive rasterization.
    const TextSprite& sprite = made(native, "32px sans-serif", "🙂", Color{0, 0, 0, 1}, 1);
    int coloured = 0;
    for (uint32_t y = 0; y < sprite.pixels.height; ++y) {
        for (uint32_t x = 0; x < sprite.pixels.width; ++x) coloured += test::pixel_at(sprite.pixels, x, y)[0] > 150;
    }
    EXPECT_GT(coloured, 100);
}

TEST(TextSprite, ScalesThatPrintAlikeShareASprite) {
    NativeState native;
    // 1.001 and 1.004 both print as "1.00", so the second call is a cache hit with no new layout;
    // 1.006 prints as "1.01" and makes a second sprite.
    const auto first = render_text_sprite(native, "12px serif", "Share", sky, 1.001f);
    const uint64_t layouts = native.font_system.layout_count();
    EXPECT_EQ(render_text_sprite(native, "12px serif", "Share", sky, 1.004f), first);
    EXPECT_EQ(native.font_system.layout_count(), layouts);
    EXPECT_NE(render_text_sprite(native, "12px serif", "Share", sky, 1.006f), first);
    EXPECT_EQ(native.sprite_cache.size(), 2u);
}

TEST(TextSprite, KeysHoldTheFontTextColourAndScaleToTwoDecimals) {
    // Font, text, RGB as 0–255 integers (0.5 gives 128) and the scale with two decimals, joined by
    // \x01; the alpha of 0.3 never appears.
    EXPECT_EQ(text_sprite_key("10px serif", "Hi", Color{1, 0.5f, 0, 0.3f}, 1.0f), "10px serif\x01Hi\x01" "255,128,0\x01" "1.00");
    // The key's scale must match printf's "%.2f" exactly, including values such as 1.005f and
    // 2.675f whose binary form sits near a rounding edge.
    for (const float scale : {0.25f, 0.333333f, 1.005f, 1.125f, 2.675f, 3.0f, 1234.5678f}) {
        char printed[32];
        std::snprintf(printed, sizeof printed, "%.2f", static_cast<double>(scale));
        const std::string key = text_sprite_key("f", "t", Color{0, 0, 0, 1}, scale);
        EXPECT_EQ(key.substr(key.rfind('\x01') + 1), printed) << scale;
    }
}

TEST(TextSprite, ALargerScaleRasterizesLarger) {
    NativeState native;
    const TextSprite& one = made(native, "16px sans-serif", "Scaled text", sky, 1);
    const TextSprite& two = made(native, "16px sans-serif", "Scaled text", sky, 2);
    // Without the 4-pixel margin, doubling the scale doubles the raster width within 2 pixels; the
    // height is ceil(1.3 × 32) + 4 = 46, while text_width stays in CSS pixels.
    EXPECT_NEAR(two.pixels.width - 4.0, 2 * (one.pixels.width - 4.0), 2);
    EXPECT_EQ(two.pixels.height, static_cast<uint32_t>(std::ceil(1.3 * 32)) + 4);
    EXPECT_NEAR(two.text_width, one.text_width, 0.05);
    EXPECT_EQ(two.scale, 2);
}

TEST(TextSprite, AHugeScaleIsRasterizedWithinTheSizeLimits) {
    NativeState native;
    // At scale 50 the sprite would exceed max_sprite_pixels, so it is rasterized at a smaller
    // scale, still above 5, and text_width stays the measured width within 1%.
    const TextSprite& sprite = made(native, "40px sans-serif", "Score 12345", sky, 50);
    EXPECT_LE(uint64_t{sprite.pixels.width} * sprite.pixels.height, max_sprite_pixels);
    EXPECT_LT(sprite.scale, 50);
    EXPECT_GT(sprite.scale, 5);
    EXPECT_NEAR(sprite.text_width, measure_text(native, "40px sans-serif", "Score 12345"), 0.01 * sprite.text_width);
    // A text too long for any scale within the limits is rasterized smaller.
    const std::string long_text(4000, 'm');
    const auto key = render_text_sprite(native, "16px serif", long_text, sky, 1);
    ASSERT_TRUE(key);
    EXPECT_LE(native.sprite_cache.find(*key)->pixels.width, max_sprite_side);
}

TEST(TextSprite, NoneWithoutFontsOrAScale) {
    NativeState native;
    // A zero or NaN scale, and below, a font system with no faces, each yield no key.
    EXPECT_FALSE(render_text_sprite(native, "12px serif", "x", sky, 0));
    EXPECT_FALSE(render_text_sprite(native, "12px serif", "x", sky, NAN));
    FcConfig* empty = FcConfigCreate();
    native.font_system = FontSystem(empty);
    FcConfigDestroy(empty);
    EXPECT_FALSE(render_text_sprite(native, "12px serif", "x", sky, 1));
}

TEST(SpriteCache, IsEmptiedWholeByEntryCountOrByBytesPadsIncluded) {
    SpriteCache cache;
    // max_entries + 1 entries still fit; the limit is only enforced by the next insert.
    for (size_t i = 0; i <= SpriteCache::max_entries; ++i) {
        cache.insert(std::to_string(i), TextSprite{Pixmap::transparent(1, 1)}, 1.5f);
    }
    EXPECT_EQ(cache.size(), SpriteCache::max_entries + 1);
    EXPECT_EQ(cache.pad("7"), 1.5f);
    // This insert empties the whole cache before storing, so only "next" remains and "7"'s pad
    // reads back as 0, the value for a missing key.
    cache.insert("next", TextSprite{Pixmap::transparent(1, 1)});
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.pad("7"), 0);

    cache.clear();
    const uint32_t side = 1024;  // 4 MiB a sprite
    // As many 4 MiB sprites as max_bytes holds; one more clears the cache and leaves just its own
    // bytes.
    const size_t fit = SpriteCache::max_bytes / (size_t{side} * side * 4);
    for (size_t i = 0; i < fit; ++i) cache.insert("big" + std::to_string(i), TextSprite{Pixmap::transparent(side, side)}, 2);
    EXPECT_EQ(cache.size(), fit);
    cache.insert("over", TextSprite{Pixmap::transparent(side, side)});
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.bytes(), size_t{side} * side * 4);
    EXPECT_EQ(cache.pad("big0"), 0);
}

}  // namespace
}  // namespace qz
