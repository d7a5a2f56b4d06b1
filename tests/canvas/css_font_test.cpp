/*
 * Checks parse_css_font, which reads a CSS font shorthand into a size, weight, italic flag and
 * family list, and font_attrs_from_css, which turns that list, weight and flag into the single
 * family asked of the font system. The table case runs each text through both calls in turn; the
 * other two tests look at the size_given flag and at family matching on their own.
 */
#include <gtest/gtest.h>

#include "canvas/css_font.h"

namespace qz {
namespace {

// One shorthand with what each call must give back. Sizes are in pixels after conversion: 12pt
// gives 16 and 9pt gives 12. With no size the result is 10. Sizes are clamped to 1..512, NaN gives
// 10 and inf gives 512.
struct FontCase {
    const char* text;
    float size;
    uint16_t weight;
    bool italic;
    const char* families;
    const char* family;  // what the font system is asked for
};

// A token after the size is read as a family even when it reads as a weight, as "bold 12px bold"
// shows. With no size, as in "bold serif" or "fantasy", the families become "sans-serif". In
// "65536 -300 + 8px", 65536 overflows 16 bits and is skipped, so the weight stays 400.
const FontCase font_cases[] = {
    {"bold 16px Arial", 16, 700, false, "Arial", "sans-serif"},
    {"italic 600 12pt 'Open Sans', serif", 16, 600, true, "'Open Sans', serif", "Open Sans"},
    {"12px", 12, 400, false, "", "sans-serif"},
    {"bold serif", 10, 700, false, "sans-serif", "sans-serif"},
    {"0px serif", 1, 400, false, "serif", "serif"},
    {"-4px serif", 1, 400, false, "serif", "serif"},
    {"2000px serif", 512, 400, false, "serif", "serif"},
    {"NaNpx serif", 10, 400, false, "serif", "serif"},
    {"infpx serif", 512, 400, false, "serif", "serif"},
    {"12px/14px serif", 12, 400, false, "serif", "serif"},
    {"12/14px serif", 12, 400, false, "serif", "serif"},
    {"bold 12px bold", 12, 700, false, "bold", "bold"},
    {"oblique bolder 9pt  monospace", 12, 700, true, "monospace", "monospace"},
    {"small-caps normal lighter 20px \"DejaVu Serif\"", 20, 400, false, "\"DejaVu Serif\"", "DejaVu Serif"},
    // Unicode white space separates tokens; pieces that do not read are skipped.
    {"bold\u00a0\u200314.5px\tui-monospace,\u3000serif", 14.5f, 700, false, "ui-monospace, serif", "monospace"},
    {"xpx 11px cursive", 11, 400, false, "cursive", "cursive"},
    {"fantasy", 10, 400, false, "sans-serif", "sans-serif"},
    // Weights: digits with an optional "+", 16 bits, then clamped to 100..1000.
    {"+300 8px Inter", 8, 300, false, "Inter", "sans-serif"},
    {"50 8px serif", 8, 100, false, "serif", "serif"},
    {"5000 8px serif", 8, 1000, false, "serif", "serif"},
    {"65536 -300 + 8px serif", 8, 400, false, "serif", "serif"},
    {"900 Bold 8px Helvetica Neue", 8, 900, false, "Helvetica Neue", "Helvetica Neue"},
};

TEST(CssFont, ReadsTheShorthandAndPicksOneFamily) {
    for (const FontCase& c : font_cases) {
        const CssFont font = parse_css_font(c.text);
        EXPECT_FLOAT_EQ(font.size, c.size) << c.text;
        EXPECT_EQ(font.weight, c.weight) << c.text;
        EXPECT_EQ(font.italic, c.italic) << c.text;
        EXPECT_EQ(font.families, c.families) << c.text;
        // The parsed fields go straight into the second call, so the expected attributes reuse the
        // case's weight and italic: both must pass through unchanged.
        const TextAttributes attrs = font_attrs_from_css(font.families, font.weight, font.italic);
        EXPECT_EQ(attrs, (TextAttributes{c.family, c.weight, c.italic})) << c.text;
    }
}

// size_given follows the size token, not its value. "NaNpx" is marked though its size falls back
// to 10, while units without a number, as in "px pt", are not.
TEST(CssFont, ATextWithoutASizeIsMarked) {
    EXPECT_TRUE(parse_css_font("10px sans-serif").size_given);
    EXPECT_TRUE(parse_css_font("NaNpx serif").size_given);
    EXPECT_FALSE(parse_css_font("bold serif").size_given);
    EXPECT_FALSE(parse_css_font("").size_given);
    EXPECT_FALSE(parse_css_font("px pt").size_given);
}

// Quotes and surrounding spaces are stripped before matching. A family that is not picked gives
// way to the next one in the list, and an empty quoted name falls back to sans-serif.
TEST(CssFont, FamilyNamesAreComparedExactly) {
    EXPECT_EQ(font_attrs_from_css("arial", 400, false).family, "arial");
    EXPECT_EQ(font_attrs_from_css("Segoe UI, sans-serif", 400, false).family, "sans-serif");
    EXPECT_EQ(font_attrs_from_css("\"system-ui\"", 400, false).family, "sans-serif");
    EXPECT_EQ(font_attrs_from_css("  'Liberation Serif' , serif", 400, false).family, "Liberation Serif");
    EXPECT_EQ(font_attrs_from_css("''", 400, false).family, "sans-serif");
}

}  // namespace
}  // namespace qz
