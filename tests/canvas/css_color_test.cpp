#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "canvas/composite_operation.h"
#include "canvas/css_color.h"
#include "support/paths.h"

namespace qz {
namespace {

// Colour texts as Chromium's canvas reads them (make_color_references.js):
// each gives the bytes Chromium holds, or nothing where Chromium drops the
// text. Hex digits among other characters, function names that begin with
// rgb or hsl, hue units, percentage alphas, channels out of range, the
// legacy and modern argument forms, CSS numbers and CSS white space.
TEST(CssColor, ReadsColourTextsAsChromiumDoes) {
    std::ifstream file(test::source_dir() + "/tests/canvas/reference/color_texts.json");
    const nlohmann::json rows = nlohmann::json::parse(file);
    ASSERT_GT(rows.size(), 300u);
    for (const nlohmann::json& row : rows) {
        const std::string text = row[0];
        const std::optional<Color> parsed = parse_css_color(text);
        if (row[1].is_null()) {
            EXPECT_FALSE(parsed) << "'" << text << "' is dropped by Chromium";
            continue;
        }
        ASSERT_TRUE(parsed) << "'" << text << "' is read by Chromium";
        const std::array<uint8_t, 4> want = {row[1][0], row[1][1], row[1][2], row[1][3]};
        const std::array<uint8_t, 4> got = color_bytes(*parsed);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(int{got[i]}, int{want[i]}) << "'" << text << "' channel " << i;
    }
}

// Alphas are kept unrounded, for the global alpha to multiply.
TEST(CssColor, AlphasAreKeptUnrounded) {
    for (const auto& [text, alpha] : {std::pair{"rgba(10, 20, 30, 0.098)", 0.098f}, {"rgb(0 0 255 / 25%)", 0.25f},
                                      {"hsla(0, 100%, 50%, 50%)", 0.5f}, {"rgba(0, 0, 0, 1e3)", 1.0f}}) {
        const std::optional<Color> parsed = parse_css_color(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_FLOAT_EQ(parsed->a, alpha) << text;
    }
}

TEST(CssColorHue, HuesWrapByWholeTurns) {
    const std::optional<Color> base = parse_css_color("hsl(80, 100%, 50%)");
    ASSERT_TRUE(base);
    for (const char* text : {"hsl(800, 100%, 50%)", "hsl(-280, 100%, 50%)", "hsl(440deg, 100%, 50%)",
                             "hsl(1.2222222222turn 100% 50%)"}) {
        const std::optional<Color> wrapped = parse_css_color(text);
        ASSERT_TRUE(wrapped) << text;
        EXPECT_EQ(color_bytes(*wrapped), color_bytes(*base)) << text;
    }
}

TEST(CompositeOperation, CompositeNamesAreExactAndUnknownOnesAreSourceOver) {
    EXPECT_EQ(composite_operation_from_name("lighter"), CompositeOperation::plus);
    EXPECT_EQ(composite_operation_from_name("copy"), CompositeOperation::source);
    EXPECT_EQ(composite_operation_from_name("destination-over"), CompositeOperation::destination_over);
    EXPECT_EQ(composite_operation_from_name("Multiply"), CompositeOperation::source_over);
    EXPECT_EQ(composite_operation_from_name("destination-atop"), CompositeOperation::source_over);
    EXPECT_EQ(composite_operation_name(CompositeOperation::hard_light), "hard-light");
}

}  // namespace
}  // namespace qz
