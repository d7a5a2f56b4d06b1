/*
 * Checks how each tag of BridgeValue converts to a number, a saturated integer, a float, text and
 * truth, and what NativeArgs gives for positions past those passed. Each test runs a table of
 * cases through the free conversion functions, so a new tag or rule goes in as one more row.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "bridge/bridge_value.h"

namespace qz {
namespace {

TEST(BridgeValueConversions, NumbersFromEveryTag) {
    struct Case {
        BridgeValue value;
        double number;
    };
    // A string is read after its spaces are trimmed. Any leftover, as in "12px", gives 0, not NaN,
    // and so does the empty string; vectors and Undefined also give 0.
    const Case cases[] = {
        {2.5, 2.5},           {std::string(" 12 "), 12},   {std::string("12px"), 0}, {std::string("-1e3"), -1000},
        {std::string(""), 0}, {std::string("Infinity"), INFINITY}, {true, 1}, {false, 0},
        {Undefined{}, 0},     {std::vector<float>{1, 2}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(to_number(c.value), c.number) << to_text(c.value);
    EXPECT_TRUE(std::isnan(to_number(std::string("nan"))));
}

TEST(BridgeValueConversions, IntegerConversionsSaturate) {
    struct Case {
        double input;
        uint32_t u32;
        int32_t i32;
    };
    // Values truncate toward zero and then clamp: to_u32 gives 0 for negative, NaN and infinite
    // input, while to_i32 clamps -1e12 to INT32_MIN and 5e9 to INT32_MAX.
    const Case cases[] = {
        {-5, 0, -5},          {NAN, 0, 0},         {INFINITY, 0, 0},   {5e9, 4294967295u, 2147483647},
        {7.9, 7, 7},          {-7.9, 0, -7},       {-1e12, 0, INT32_MIN}, {0.5, 0, 0},
        {-INFINITY, 0, 0},    {4294967295.5, 4294967295u, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_u32(c.input), c.u32) << c.input;
        EXPECT_EQ(to_i32(c.input), c.i32) << c.input;
    }
    // Unlike to_u32, to_u64 maps 1e30 and positive infinity to UINT64_MAX.
    EXPECT_EQ(to_u64(-1.0), 0u);
    EXPECT_EQ(to_u64(NAN), 0u);
    EXPECT_EQ(to_u64(1e30), UINT64_MAX);
    EXPECT_EQ(to_u64(INFINITY), UINT64_MAX);
    EXPECT_EQ(to_u64(12.7), 12u);
}

TEST(BridgeValueConversions, FloatConversionRoundsAndOverflowsToInfinity) {
    EXPECT_EQ(to_f32(0.1), 0.1f);
    EXPECT_EQ(to_f32(1e39), INFINITY);
    EXPECT_EQ(to_f32(-1e39), -INFINITY);
    EXPECT_EQ(to_f32(3.4028235e38), 3.4028235e38f);
    EXPECT_TRUE(std::isnan(to_f32(NAN)));
}

TEST(BridgeValueConversions, TextAndTruthinessPerTag) {
    struct Case {
        BridgeValue value;
        const char* text;
        bool truth;
    };
    // Undefined prints as "null" and every vector as "[object]", empty or not. Empty vectors are
    // truthy; 0, -0, NaN and the empty string are not.
    const Case cases[] = {
        {0.0, "0", false},          {NAN, "NaN", false},       {-0.0, "0", false},       {1e21, "1000000000000000000000", true},
        {std::string(""), "", false}, {std::string("a"), "a", true}, {true, "true", true},   {false, "false", false},
        {Undefined{}, "null", false}, {std::vector<float>{}, "[object]", true}, {std::vector<uint32_t>{}, "[object]", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_text(c.value), c.text);
        EXPECT_EQ(truthy(c.value), c.truth) << c.text;
    }
}

TEST(NativeArgs, PositionsBeyondThosePassedReadAsUndefined) {
    const std::vector<BridgeValue> values = {1.0};
    NativeArgs args(values);
    EXPECT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0].index(), 0u);
    // Position 7 of a single value reads as alternative 5, the one the test name calls undefined.
    EXPECT_EQ(args[7].index(), 5u);
}

}  // namespace
}  // namespace qz
