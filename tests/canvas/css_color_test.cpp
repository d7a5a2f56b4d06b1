#include <gtest/gtest.h>

#include <optional>

#include "canvas/composite_operation.h"
#include "canvas/css_color.h"

namespace qz {
namespace {

struct ColorCase {
    const char* text;
    std::optional<Color> color;
};

constexpr float byte(int value) { return static_cast<float>(value / 255.0); }

class CssColor : public testing::TestWithParam<ColorCase> {};

TEST_P(CssColor, ParsesAsTheCanvasDoes) {
    const std::optional<Color> parsed = parse_css_color(GetParam().text);
    ASSERT_EQ(parsed.has_value(), GetParam().color.has_value()) << GetParam().text;
    if (!parsed) return;
    const Color& want = *GetParam().color;
    EXPECT_NEAR(parsed->r, want.r, 1e-6) << GetParam().text;
    EXPECT_NEAR(parsed->g, want.g, 1e-6) << GetParam().text;
    EXPECT_NEAR(parsed->b, want.b, 1e-6) << GetParam().text;
    EXPECT_NEAR(parsed->a, want.a, 1e-6) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CssColor,
    testing::Values(ColorCase{"  RED ", Color{1, 0, 0, 1}}, ColorCase{"transparent", Color{0, 0, 0, 0}},
                    ColorCase{"#f80", Color{1, byte(136), 0, 1}},
                    ColorCase{"#f808", Color{1, byte(136), 0, byte(136)}},
                    ColorCase{"#FF8000", Color{1, byte(128), 0, 1}},
                    ColorCase{"#ff800080", Color{1, byte(128), 0, byte(128)}},
                    ColorCase{"#ff80z00", Color{1, byte(128), 0, 1}}, ColorCase{"#12345", std::nullopt},
                    ColorCase{"rgb(255 0 0 / 50%)", Color{1, 0, 0, 1}},
                    ColorCase{"hsla(0, 100%, 50%, 50%)", Color{1, 0, 0, 0.5f}},
                    ColorCase{"rgb(300, 0, 0)", std::nullopt},
                    ColorCase{"rgba(10, 20, 30)", Color{byte(10), byte(20), byte(30), 1}},
                    ColorCase{"rgba(10, 20, 30, 0.25)", Color{byte(10), byte(20), byte(30), 0.25f}},
                    ColorCase{"rgba(10, 20, 30, nan)", std::nullopt},
                    ColorCase{"hsl(120deg, 100%, 25%)", Color{0, 0.5f, 0, 1}},
                    ColorCase{"rgb(1, 2)", std::nullopt}, ColorCase{"cmyk(1, 2, 3)", std::nullopt},
                    ColorCase{"dodgerblue", Color{byte(30), byte(144), 1, 1}},
                    ColorCase{"rebeccapurple", std::nullopt}, ColorCase{"", std::nullopt}));

TEST(CssColorHue, HuesWrapByWholeTurns) {
    const std::optional<Color> base = parse_css_color("hsl(80, 100%, 50%)");
    ASSERT_TRUE(base);
    for (const char* text : {"hsl(800, 100%, 50%)", "hsl(-280, 100%, 50%)", "hsl(440deg, 100%, 50%)"}) {
        const std::optional<Color> wrapped = parse_css_color(text);
        ASSERT_TRUE(wrapped) << text;
        EXPECT_NEAR(wrapped->r, base->r, 1e-6) << text;
        EXPECT_NEAR(wrapped->g, base->g, 1e-6) << text;
        EXPECT_NEAR(wrapped->b, base->b, 1e-6) << text;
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
