/*
 * Pins the number conversions with tables of inputs and expected results. parse_decimal takes a
 * whole text in decimal syntax or an infinity or NaN word and gives nullopt otherwise. number_text
 * and fixed_text write doubles positionally, never with an exponent. trim_white_space strips ASCII
 * and Unicode blanks at both ends.
 */
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/number.h"

namespace qz {
namespace {

TEST(ParseDecimal, AcceptsTheUsualDecimalSyntaxWholeText) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // The parser trims nothing, so blanks at either end are refused. So are a bare sign, an
    // exponent without digits, hex, units, a decimal comma and a NaN payload.
    const Case cases[] = {
        {"12", 12},       {"-5", -5},        {"+2.5", 2.5},   {"1e3", 1000},  {"1.", 1},
        {".5", 0.5},      {"-0.25e-2", -0.0025}, {"1E+2", 100}, {" 12", std::nullopt},
        {"12 ", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"1e", std::nullopt},
        {"0x10", std::nullopt}, {"12px", std::nullopt}, {".", std::nullopt}, {"e5", std::nullopt},
        {"1,5", std::nullopt}, {"nan(1)", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_decimal(c.text), c.expected) << c.text;
    }
}

// The words match in any case, but a word that is only begun, such as infin, is refused.
TEST(ParseDecimal, AcceptsInfinityAndNanWordsInAnyCase) {
    EXPECT_EQ(parse_decimal("inf"), INFINITY);
    EXPECT_EQ(parse_decimal("-Infinity"), -INFINITY);
    EXPECT_EQ(parse_decimal("INF"), INFINITY);
    ASSERT_TRUE(parse_decimal("NaN").has_value());
    EXPECT_TRUE(std::isnan(*parse_decimal("nan")));
    EXPECT_FALSE(parse_decimal("infin").has_value());
}

TEST(ParseDecimal, RoundsHugeAndTinyValuesInsteadOfFailing) {
    // Out-of-range magnitudes round to infinity or zero, so a parse fails only on its syntax.
    EXPECT_EQ(parse_decimal("1e400"), INFINITY);
    EXPECT_EQ(parse_decimal("1e-400"), 0.0);
}

TEST(NumberText, WholeNumbersAsDigitsAndOthersShortestPositional) {
    struct Case {
        double value;
        std::string text;
    };
    // Negative zero prints as 0 and infinities as inf. 5e-324 is written out with 323 zeros, so
    // one result can run to hundreds of characters.
    const Case cases[] = {
        {3, "3"},       {2.5, "2.5"},  {-0.0, "0"},         {1e21, "1000000000000000000000"},
        {NAN, "NaN"},   {INFINITY, "inf"}, {-INFINITY, "-inf"}, {0.1, "0.1"},
        {1e-7, "0.0000001"}, {-12.75, "-12.75"}, {1e15, "1000000000000000"},
        {999999999999999, "999999999999999"},
        // From 1e15 on, the shortest digits that read back, then zeros.
        {123456789012345680000.0, "123456789012345680000"}, {1152921504606846976.0, "1152921504606847000"},
        {-1e300 * 1.5, "-15" + std::string(299, '0')}, {1e15 + 0.5, "1000000000000000.5"},
        {123.456, "123.456"}, {-0.000123, "-0.000123"}, {5e-324, "0." + std::string(323, '0') + "5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number_text(c.value), c.text) << c.value;
    }
}

TEST(FixedText, ExactlyTheGivenDecimalsRoundedToTheNearest) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // 0.125 is exact in binary, so it is a true tie, and the expected 0.12 takes the even digit.
    // 59.96 to one place carries into 60.0.
    const Case cases[] = {
        {2.5, 2, "2.50"}, {59.96, 1, "60.0"}, {1.23456, 3, "1.235"}, {0.0004, 3, "0.000"},
        {7, 0, "7"},      {84.4, 0, "84"},    {0.125, 2, "0.12"},    {1e20, 1, "100000000000000000000.0"},
        {NAN, 2, "NaN"},  {-INFINITY, 1, "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(fixed_text(c.value, c.decimals), c.text) << c.value;
}

TEST(TrimWhiteSpace, RemovesAsciiAndUnicodeBlanksAtBothEnds) {
    EXPECT_EQ(trim_white_space(" 12 "), "12");
    EXPECT_EQ(trim_white_space("\t\n12\r"), "12");
    EXPECT_EQ(trim_white_space("\xC2\xA0" "7\xE3\x80\x80"), "7");
    EXPECT_EQ(trim_white_space("   "), "");
    EXPECT_EQ(trim_white_space("a b"), "a b");
}

}  // namespace
}  // namespace qz
