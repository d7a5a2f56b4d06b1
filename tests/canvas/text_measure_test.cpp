#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>

#include <fstream>
#include <nlohmann/json.hpp>

#include "canvas/css_font.h"
#include "canvas/native_state.h"
#include "canvas/text_measure.h"
#include "support/paths.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

// A font system over an empty fontconfig set-up: no faces at all.
FontSystem font_system_without_fonts() {
    FcConfig* config = FcConfigCreate();
    FontSystem fonts(config);
    FcConfigDestroy(config);
    return fonts;
}

TEST(MeasureText, GenericFamiliesResolveAsInChromium) {
    NativeState native;
    ASSERT_TRUE(native.font_system.has_fonts());
    EXPECT_FLOAT_EQ(measure_text(native, "16px 'DejaVu Sans'", "Hxgy"), 41.125f);
    // Chromium's sans-serif is Arial, which fontconfig gives as Liberation
    // Sans; the web names of the system face map to the same.
    const float sans = measure_text(native, "16px 'Liberation Sans'", "Hxgy");
    EXPECT_FLOAT_EQ(sans, 36.453125f);
    for (const char* font : {"16px sans-serif", "16px Arial", "16px system-ui", "16px", "16px ''"}) {
        EXPECT_FLOAT_EQ(measure_text(native, font, "Hxgy"), sans) << font;
    }
    EXPECT_FLOAT_EQ(measure_text(native, "16px serif", "Hxgy"),
                    measure_text(native, "16px 'Liberation Serif'", "Hxgy"));
    EXPECT_EQ(measure_text(native, "16px sans-serif", ""), 0.0f);
}

// Chromium's measureText widths on these fonts (make_text_references.js):
// Latin, Cyrillic, CJK and emoji by fallback, right-to-left and mixed texts
// in generic and named families. Both shape with HarfBuzz from the same
// faces; each row holds its tolerance in em (text_width_cases.json says
// why): 0.03 em where fallback takes whole words, 0.07 em where a space
// sits inside a fallback run.
TEST(MeasureText, WidthsMatchChromiumsMeasureText) {
    std::ifstream file(test::source_dir() + "/tests/canvas/reference/text_widths.json");
    const nlohmann::json rows = nlohmann::json::parse(file);
    ASSERT_GT(rows.size(), 100u);
    NativeState native;
    for (const nlohmann::json& row : rows) {
        const std::string font = row["font"];
        const std::string text = row["text"];
        const double chromium = row["width"];
        const double tolerance = row["tolerance_em"].get<double>() * parse_css_font(font).size;
        EXPECT_NEAR(measure_text(native, font, text), chromium, tolerance) << font << " | " << text;
    }
}

TEST(MeasureText, ARepeatedMeasurementIsALookUp) {
    NativeState native;
    const float first = measure_text(native, "12px serif", "Cached text");
    const uint64_t layouts = native.font_system.layout_count();
    EXPECT_EQ(measure_text(native, "12px serif", "Cached text"), first);
    EXPECT_EQ(native.font_system.layout_count(), layouts);
    EXPECT_EQ(native.measure_cache.widths.size(), 1u);
    // Another font is another key.
    measure_text(native, "13px serif", "Cached text");
    EXPECT_EQ(native.font_system.layout_count(), layouts + 1);
}

TEST(MeasureText, ATextOfSeveralLinesMeasuresItsWidestLine) {
    NativeState native;
    const float widest = measure_text(native, "16px sans-serif", "a much longer line");
    EXPECT_FLOAT_EQ(measure_text(native, "16px sans-serif", "short\na much longer line\nmid line"), widest);
}

TEST(MeasureText, WithoutFontsEveryCharacterIsAnEstimate) {
    NativeState native;
    native.font_system = font_system_without_fonts();
    ASSERT_FALSE(native.font_system.has_fonts());
    EXPECT_FLOAT_EQ(measure_text(native, "10px x", "abc"), 16.5f);
    EXPECT_FLOAT_EQ(measure_text(native, "20px x", "жёлтый"), 20 * 0.55f * 6);
    EXPECT_TRUE(native.measure_cache.widths.empty());
}

TEST(MeasureText, BrokenTextStillMeasures) {
    NativeState native;
    const float replacement = measure_text(native, "16px sans-serif", "a\xEF\xBF\xBD" "b");
    EXPECT_GT(replacement, 0);
    EXPECT_FLOAT_EQ(measure_text(native, "16px sans-serif", std::string("a\0b", 3)), replacement);
    EXPECT_FLOAT_EQ(measure_text(native, "16px sans-serif", "a\xC3" "b"), replacement);
    // A tab is a space, as in browsers.
    EXPECT_FLOAT_EQ(measure_text(native, "16px sans-serif", "a\tb"), measure_text(native, "16px sans-serif", "a b"));
}

TEST(MeasureText, TheCacheIsEmptiedWholeWhenItsKeysOutgrowTheirBudget) {
    NativeState native;
    // Long family lists make long keys; the first family is the one used.
    const std::string families = "serif," + std::string(MeasureCache::max_key_bytes / 3, 'x');
    measure_text(native, "1px " + families, "w");
    measure_text(native, "2px " + families, "w");
    EXPECT_EQ(native.measure_cache.widths.size(), 2u);
    measure_text(native, "3px " + families, "w");
    EXPECT_EQ(native.measure_cache.widths.size(), 1u);
    EXPECT_LE(native.measure_cache.key_bytes, MeasureCache::max_key_bytes);
}

TEST(MeasureText, TheFontLoadIsTimedWithQzTiming) {
    testing::internal::CaptureStderr();
    const auto timed = [] {
        const test::ScopedEnv timing("QZ_TIMING", "1");
        return NativeState::make();
    }();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(timed->font_system.has_fonts());
    EXPECT_THAT(printed, testing::MatchesRegex("запуск: шрифты [0-9]+ мс\n"));
    testing::internal::CaptureStderr();
    NativeState::make();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace qz
