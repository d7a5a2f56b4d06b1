/*
 * Checks how parse_command_batch turns JSON text into a batch of typed commands. Text that is not
 * a whole JSON array gives an empty batch. Within a good array, bad commands are left out one by
 * one, and the rest keep their order. Argument readers turn missing or mistyped values into
 * defaults and saturate out-of-range numbers; command_id and command_pixel are tested alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "canvas/command_parser.h"

namespace qz {
namespace {

// Uses command_op_name to turn a batch into its op names, so a case can be compared as a list.
std::vector<std::string_view> op_names(const CanvasCommandBatch& batch) {
    std::vector<std::string_view> names;
    for (const CanvasCommand& command : batch) names.push_back(command_op_name(command));
    return names;
}

// Whole-document failures all give an empty batch. These include a non-array value, an unclosed
// array, trailing text after a good array and stray bytes.
TEST(CommandParser, TextThatIsNotAnArrayGivesAnEmptyBatch) {
    for (const char* text : {"", "{}", "\"fr\"", "5", "null", "[", "[[\"fr\",1,2,3,4]", "nonsense",
                             "[[\"fr\",1,2,3,4]] trailing", "\xff\xfe"}) {
        EXPECT_TRUE(parse_command_batch(text).empty()) << text;
    }
}

// A batch text and the op names that should survive parsing, in order.
struct SkipCase {
    const char* batch;
    std::vector<std::string_view> ops;
};

class CommandParserSkips : public testing::TestWithParam<SkipCase> {};

TEST_P(CommandParserSkips, BadCommandsAreLeftOutAndTheRestRun) {
    EXPECT_EQ(op_names(parse_command_batch(GetParam().batch)), GetParam().ops) << GetParam().batch;
}

// Entries are dropped when they are not arrays, are empty, have a non-string or unknown name, or
// differ only by case. A required argument that is missing or unreadable also drops the entry: a
// colour for fs, a positive number for lw, base64 for pid, a sized font for ft. Numeric arguments
// never drop an entry, however large or mistyped, and ss with null is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandParserSkips,
    testing::Values(
        SkipCase{R"([["nope"],["sv"]])", {"sv"}},
        SkipCase{R"([[],["sv"]])", {"sv"}},
        SkipCase{R"([[5,1],["rs"]])", {"rs"}},
        SkipCase{R"(["fr",["rs"]])", {"rs"}},
        SkipCase{R"([{"op":"fr"},["bp"]])", {"bp"}},
        SkipCase{R"([["FR",0,0,1,1],["fr",0,0,1,1]])", {"fr"}},
        SkipCase{R"([["fs","no-such-colour"],["fr",0,0,1,1]])", {"fr"}},
        SkipCase{R"([["ss",null],["s"]])", {"ss", "s"}},
        SkipCase{R"([["fs"],["s"]])", {"s"}},
        SkipCase{R"([["lw",0],["lw",-2],["lw","3"],["lw",null],["lw",2]])", {"lw"}},
        SkipCase{R"([["pid","!!!",0,0,1,1],["pid","AAAAAA==",0,0,1,1]])", {"pid"}},
        SkipCase{R"([["fr",1e308,-1e308,1e39,"x"],["cr",null,null]])", {"fr", "cr"}},
        SkipCase{R"([["clip"],["clipx"],["ftx","a",1,2],["ftxx"],["rst"]])", {"clip", "ftx", "rst"}},
        SkipCase{R"([["m",12345678901234567890123,1],["l",-9223372036854775809,2]])", {"m", "l"}},
        SkipCase{R"([["ft","18446744073709552000"],["m",18446744073709552000,1e21]])", {"m"}},
        // A font without a readable size keeps the previous font.
        SkipCase{R"([["ft","bold serif"],["ft",12],["ft","12/14px serif"]])", {"ft"}}));

// Builds one entry per known name, adding an argument only where the parser would drop the entry
// without it. Each command's variant index must then equal its name's position in
// command_op_names.
TEST(CommandParser, EveryOpNameParses) {
    std::string text = "[";
    for (std::string_view name : command_op_names) {
        if (text.size() > 1) text += ",";
        text += "[\"" + std::string(name) + "\"";
        if (name == "fs" || name == "ss") text += ",\"red\"";
        if (name == "lw") text += ",2";
        if (name == "ft") text += ",\"9px serif\"";
        text += "]";
    }
    text += "]";
    const CanvasCommandBatch batch = parse_command_batch(text);
    ASSERT_EQ(batch.size(), std::size(command_op_names));
    for (size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(batch[i].index(), i);
}

// "20" and true are not numbers, so they count as zero, and so does the missing height. tf fills
// its missing translation with zeros.
TEST(CommandParser, MissingAndMistypedNumbersCountAsZero) {
    const CanvasCommandBatch batch = parse_command_batch(R"([["fr",10,"20",true],["tf",2,0,0,2]])");
    ASSERT_EQ(batch.size(), 2u);
    const auto& rect = std::get<FillRect>(batch[0]);
    EXPECT_EQ(rect.x, 10);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.w, 0);
    EXPECT_EQ(rect.h, 0);
    EXPECT_EQ(std::get<SetTransform>(batch[1]).matrix, (AffineTransform{2, 0, 0, 2, 0, 0}));
}

// 1e300 overflows single precision to infinity, the largest float stays finite, and 1e-50
// underflows to zero.
TEST(CommandParser, HugeNumbersSaturateToSinglePrecision) {
    const auto batch = parse_command_batch(R"([["m",1e300,-1e300],["l",3.4028235e38,1e-50]])");
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(std::get<MoveTo>(batch[0]).x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(std::get<MoveTo>(batch[0]).y, -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isfinite(std::get<LineTo>(batch[1]).x));
    EXPECT_EQ(std::get<LineTo>(batch[1]).y, 0.0f);
}

// All 20 entries survive, each with defaults. Alpha is clamped to the range 0 to 1. An unknown cap
// or fill rule falls back, and sm stays enabled unless given false. Dash lists keep only their
// numbers. Negative radii become 0, and only true sets counterclockwise. A bad shadow colour is
// kept as transparent black, while a bad fs colour is dropped.
TEST(CommandParser, ArgumentsOfTheOtherKinds) {
    const auto batch = parse_command_batch(
        R"([["ga",7],["ga","0.5"],["ga",-1],["lc","ROUND"],["lc","square"],["lj","bevel"],)"
        R"(["sm",0],["sm",false],["ta",3],["ld",[4,"x",2,null,1.5]],["ld",5],)"
        R"(["a",1,2,-3,0,1,"yes"],["e",0,0,-1,2,0,0,1,true],["f","evenodd"],["f","EVENODD"],)"
        R"(["ftx",7,1,2,null],["stx","t",1,2,30],["sc","bad"],["gc","darken"],["gc",1]])");
    ASSERT_EQ(batch.size(), 20u);
    EXPECT_EQ(std::get<SetGlobalAlpha>(batch[0]).alpha, 1.0f);
    EXPECT_EQ(std::get<SetGlobalAlpha>(batch[1]).alpha, 0.0f);
    EXPECT_EQ(std::get<SetGlobalAlpha>(batch[2]).alpha, 0.0f);
    EXPECT_EQ(std::get<SetLineCap>(batch[3]).cap, LineCap::butt);
    EXPECT_EQ(std::get<SetLineCap>(batch[4]).cap, LineCap::square);
    EXPECT_EQ(std::get<SetLineJoin>(batch[5]).join, LineJoin::bevel);
    EXPECT_TRUE(std::get<SetImageSmoothing>(batch[6]).enabled);
    EXPECT_FALSE(std::get<SetImageSmoothing>(batch[7]).enabled);
    EXPECT_EQ(std::get<SetTextAlign>(batch[8]).align, "");
    EXPECT_EQ(std::get<SetLineDash>(batch[9]).dash, (std::vector<float>{4, 2, 1.5f}));
    EXPECT_TRUE(std::get<SetLineDash>(batch[10]).dash.empty());
    EXPECT_EQ(std::get<Arc>(batch[11]).radius, 0.0f);
    EXPECT_FALSE(std::get<Arc>(batch[11]).counterclockwise);
    EXPECT_EQ(std::get<Ellipse>(batch[12]).radius_x, 0.0f);
    EXPECT_TRUE(std::get<Ellipse>(batch[12]).counterclockwise);
    EXPECT_EQ(std::get<FillPath>(batch[13]).rule, FillRule::evenodd);
    EXPECT_EQ(std::get<FillPath>(batch[14]).rule, FillRule::nonzero);
    EXPECT_EQ(std::get<FillText>(batch[15]).text, "");
    EXPECT_FALSE(std::get<FillText>(batch[15]).max_width.has_value());
    EXPECT_EQ(std::get<StrokeText>(batch[16]).max_width, 30.0f);
    EXPECT_EQ(std::get<SetShadowColor>(batch[17]).color, (Color{0, 0, 0, 0}));
    EXPECT_EQ(std::get<SetComposite>(batch[18]).mode, CompositeOperation::darken);
    EXPECT_EQ(std::get<SetComposite>(batch[19]).mode, CompositeOperation::source_over);
}

// Stops missing a number or a readable colour are dropped, and an offset of 2 is kept unclamped.
// The raw JSON is stored even for a style that is not an object, like 7.
TEST(CommandParser, GradientStylesKeepTheirJsonAndUsableStops) {
    const auto batch = parse_command_batch(
        R"([["fs",{"g":"l","x0":1,"y0":2,"x1":3,"y1":"4","stops":[[0,"red"],[1,"bogus"],["x","blue"],[2,"#00f"],[0.5]]}],["ss",7]])");
    ASSERT_EQ(batch.size(), 2u);
    const auto& gradient = std::get<GradientSpec>(std::get<SetFillStyle>(batch[0]).style);
    EXPECT_TRUE(gradient.linear);
    EXPECT_EQ(gradient.x0, 1);
    EXPECT_EQ(gradient.y1, 0);
    ASSERT_EQ(gradient.stops.size(), 2u);
    EXPECT_EQ(gradient.stops[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(gradient.stops[1].offset, 2.0f);
    EXPECT_EQ(gradient.json.substr(0, 11), R"({"g":"l","x)");
    const auto& other = std::get<GradientSpec>(std::get<SetStrokeStyle>(batch[1]).style);
    EXPECT_EQ(other.json, "7");
    EXPECT_FALSE(other.linear);
}

// Source ids truncate, clamp negatives and strings to 0, and saturate at the 32-bit maximum.
// putImageData reads its data text as base64. Its coordinates truncate toward zero, so -2.5 gives
// -2, and 1e20 saturates.
TEST(CommandParser, DrawImageAndPutImageDataArguments) {
    const auto batch = parse_command_batch(
        R"([["di",7.9,0,0,10,10,1,2,3,4],["di",-1],["di",1e12],["di","3"],["pid","AQIDBA==",1.9,-2.5,1e20,null]])");
    ASSERT_EQ(batch.size(), 5u);
    EXPECT_EQ(std::get<DrawImage>(batch[0]).source, 7u);
    EXPECT_EQ(std::get<DrawImage>(batch[0]).dh, 4.0f);
    EXPECT_EQ(std::get<DrawImage>(batch[1]).source, 0u);
    EXPECT_EQ(std::get<DrawImage>(batch[2]).source, 4294967295u);
    EXPECT_EQ(std::get<DrawImage>(batch[3]).source, 0u);
    const auto& put = std::get<PutImageData>(batch[4]);
    EXPECT_EQ(put.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(put.x, 1);
    EXPECT_EQ(put.y, -2);
    EXPECT_EQ(put.w, INT32_MAX);
    EXPECT_EQ(put.h, 0);
}

struct IdCase {
    double value;
    uint32_t id;
};

// The value goes through a float first, whose step near 2^32 is 256. 4294967100 rounds down to
// 4294967040, but 4294967200 rounds up to 2^32 and saturates. Negatives and NaN give 0.
TEST(CommandParser, IdsSaturateAfterSinglePrecision) {
    const IdCase cases[] = {{-5, 0},
                            {std::nan(""), 0},
                            {0.5, 0},
                            {7.9, 7},
                            {1000000, 1000000},
                            {4294967040.0, 4294967040u},
                            {4294967100.0, 4294967040u},
                            {4294967200.0, 4294967295u},
                            {1e30, 4294967295u},
                            {INFINITY, 4294967295u}};
    for (const IdCase& c : cases) EXPECT_EQ(command_id(c.value), c.id) << c.value;
}

// Truncates toward zero, maps NaN to 0, and saturates at both ends of the signed 32-bit range.
TEST(CommandParser, PixelsSaturateToSigned32) {
    EXPECT_EQ(command_pixel(-7.9), -7);
    EXPECT_EQ(command_pixel(std::nan("")), 0);
    EXPECT_EQ(command_pixel(1e12), INT32_MAX);
    EXPECT_EQ(command_pixel(-1e12), INT32_MIN);
    EXPECT_EQ(command_pixel(-INFINITY), INT32_MIN);
    EXPECT_EQ(command_pixel(1e39), INT32_MAX);
}

}  // namespace
}  // namespace qz
