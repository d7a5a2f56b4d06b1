/*
 * Tests three things: how JSON text is parsed into a VoxTables block table, the native that stores
 * the parsed table, and BlockFinder's scan for cells whose blocks carry a flag. parsed() and
 * tables_answer() wrap the parser and the native. The parser tests check defaults, integer
 * conversions, how repeated block entries overwrite flags, tiles and boxes, and which texts are
 * refused. The native tests share the stored table between calls: a call that succeeds replaces
 * the whole stored table, and a call that fails leaves the last good table stored.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vox/vox_natives.h"
#include "vox/vox_tables.h"

namespace qz {
namespace {

// Records a parse failure as a test error that names the text. It then returns a
// default-constructed VoxTables, so a failing case still has fields to compare.
VoxTables parsed(const std::string& text) {
    Result<VoxTables> tables = parse_vox_tables(text);
    EXPECT_TRUE(tables.ok()) << text;
    return tables.ok() ? std::move(tables).value() : VoxTables{};
}

// Passes one argument to the native and reads its answer as a double. std::get throws if the
// answer is any other alternative. The tests below expect 1 when a table is stored and 0 when the
// text is refused.
double tables_answer(BridgeValue description) {
    const std::vector<BridgeValue> args{std::move(description)};
    return std::get<double>(vox_tables_native(NativeArgs(args)));
}

TEST(VoxTables, MissingKeysGiveTheDefaults) {
    // Each of these texts parses, but none supplies a usable key: the top level is not an object,
    // or the keys have the wrong types (string cols, null rows, string water, object blocks). So
    // every field keeps its default of 16, 16, 19 and empty tables.
    for (const char* text : {"{}", "[1,2]", "null", "\"x\"", "7", R"({"cols":"8","rows":null,"water":"7","blocks":{}})"}) {
        const VoxTables tables = parsed(text);
        EXPECT_EQ(tables.cols, 16) << text;
        EXPECT_EQ(tables.rows, 16) << text;
        EXPECT_EQ(tables.water, 19) << text;
        for (int id = 0; id < 256; ++id) {
            EXPECT_EQ(tables.flags[id], 0u);
            EXPECT_TRUE(tables.boxes[id].empty());
        }
    }
}

TEST(VoxTables, AtlasSizeTakesAnyNumber) {
    // rows keeps the number as given, without rounding, so 2.5e0 stays 2.5.
    const VoxTables tables = parsed(R"({"cols": 8, "rows": 2.5e0})");
    EXPECT_EQ(tables.cols, 8);
    EXPECT_EQ(tables.rows, 2.5);
}

TEST(VoxTables, WaterIsTheLowByteOfANonNegativeInteger) {
    struct Case {
        const char* value;
        int expected;
    };
    // An integer without fraction or exponent gives its low byte: 256 gives 0, and 275 gives 275 -
    // 256 = 19. 18446744073709551615 (2^64 - 1) gives 255. The values 19.5, -1, 7.0, 1e1 and the
    // string "7" keep the default 19, which happens to equal the result for 275.
    const Case cases[] = {{"7", 7},    {"19.5", 19}, {"-1", 19},  {"275", 19}, {"256", 0},
                          {"255", 255}, {"7.0", 19}, {"\"7\"", 19}, {"1e1", 19}, {"18446744073709551615", 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(parsed(std::string(R"({"water":)") + c.value + "}").water, c.expected) << c.value;
    }
}

TEST(VoxTables, BlockEntriesSetFlagsAndTiles) {
    // Entries read as [id, flags, top, side, bottom]. 4294967297 is 2^32 + 1, so its low 32 bits
    // give flags 1. The tiles -1, 2.5 and "5" each become 0.
    const VoxTables tables = parsed(R"({"blocks":[[3, 9, 1, 2, 4], [4, 4294967297, -1, 2.5, "5"]]})");
    EXPECT_EQ(tables.flags[3], 9u);
    EXPECT_EQ(tables.tiles[3][tile_top], 1u);
    EXPECT_EQ(tables.tiles[3][tile_side], 2u);
    EXPECT_EQ(tables.tiles[3][tile_bottom], 4u);
    EXPECT_EQ(tables.flags[4], 1u) << "the low 32 bits";
    EXPECT_EQ(tables.tiles[4], (std::array<uint32_t, 3>{0, 0, 0})) << "anything but a non-negative integer is 0";
    // Per these checks, flags 9 holds the vox_opaque and vox_emitter bits but not the vox_cross
    // bit.
    EXPECT_TRUE(tables.has(3, vox_opaque));
    EXPECT_TRUE(tables.has(3, vox_emitter));
    EXPECT_FALSE(tables.has(3, vox_cross));
}

TEST(VoxTables, IdsAboveTheTableSkipTheEntryAndOtherValuesMeanBlockZero) {
    // The string id "5" writes block 0. The entry [5], which has no flags element, leaves block 5
    // at 0.
    const VoxTables tables = parsed(R"({"blocks":[[300, 1], [255, 2], ["5", 4], [5]]})");
    EXPECT_EQ(tables.flags[255], 2u);
    // 300 - 256 = 44, so block 44 is the one a wrapped id would have written.
    EXPECT_EQ(tables.flags[44], 0u) << "300 is skipped, not wrapped";
    EXPECT_EQ(tables.flags[0], 4u) << "a string id, even of digits, describes block 0";
    EXPECT_EQ(tables.flags[5], 0u);

    // Negative, fractional, null, array and object ids all fall back to block 0, just as a string
    // id does.
    for (const char* id : {"-1", "2.0", "null", "[]", "{}"}) {
        const VoxTables other = parsed(std::string(R"({"blocks":[[)") + id + ", 8]]}");
        EXPECT_EQ(other.flags[0], 8u) << id;
    }
}

TEST(VoxTables, AnEntryThatIsNotAnArrayClearsBlockZero) {
    // The first entry sets block 0 to flags 1 and tiles 2, 3, 4. The non-array "stone" then writes
    // zeros over all of them.
    const VoxTables tables = parsed(R"({"blocks":[[0, 1, 2, 3, 4], "stone"]})");
    EXPECT_EQ(tables.flags[0], 0u);
    EXPECT_EQ(tables.tiles[0], (std::array<uint32_t, 3>{0, 0, 0}));
}

TEST(VoxTables, BoxesReplaceTheListOrKeepTheOneSoFar) {
    // Block 7 gets two boxes and then an entry with no sixth element. Block 8 gets one box and
    // then a malformed three-element list. Block 9 gets null where the boxes go.
    const VoxTables tables = parsed(R"({"blocks":[
        [7, 0, 0, 0, 0, [[0, 0, 0, 1, 0.5, 1], [0.25, 0.5, 0.25, 0.75, 1, 0.75]]],
        [7, 1, 0, 0, 0],
        [8, 0, 0, 0, 0, [[0, 0, 0, 1, 1, 1]]],
        [8, 0, 0, 0, 0, [[0.5, "a", null], 3, [1, 2, 3, 4, 5, 6, 7]]],
        [9, 0, 0, 0, 0, null]]})");
    ASSERT_EQ(tables.boxes[7].size(), 2u) << "an entry without boxes keeps the earlier list";
    EXPECT_EQ(tables.boxes[7][0].y1, 0.5);
    EXPECT_EQ(tables.boxes[7][1].x0, 0.25);
    EXPECT_EQ(tables.flags[7], 1u) << "flags are overwritten";

    ASSERT_EQ(tables.boxes[8].size(), 3u) << "a later list replaces the earlier one";
    EXPECT_EQ(tables.boxes[8][0].x0, 0.5);
    EXPECT_EQ(tables.boxes[8][0].y0, 0) << "a non-number is 0";
    EXPECT_EQ(tables.boxes[8][0].x1, 0) << "a missing number is 0";
    // The bare 3 in block 8's list turns into an all-zero box.
    EXPECT_EQ(tables.boxes[8][1].z1, 0) << "a box that is not an array is six zeros";
    EXPECT_EQ(tables.boxes[8][2].z1, 6) << "elements past the sixth are ignored";
    // Block 9 had no earlier list, so the null leaves it empty either way.
    EXPECT_TRUE(tables.boxes[9].empty());
}

TEST(VoxTables, ARepeatedKeyTakesItsLastValue) {
    // The second blocks array is applied and the first is not, so block 1 is never set.
    const VoxTables tables = parsed(R"({"cols": 4, "cols": 32, "blocks":[[1, 1]], "blocks":[[2, 1]]})");
    EXPECT_EQ(tables.cols, 32);
    EXPECT_EQ(tables.flags[1], 0u);
    EXPECT_EQ(tables.flags[2], 1u);
}

TEST(VoxTables, TextThatIsNotOneJsonValueIsRefused) {
    // These fail in turn for an unclosed object, empty text, trailing text, a trailing comma, a
    // missing comma, a number beyond double range (1e400) and a truncated literal.
    for (const char* text : {"{", "", "{} x", "{\"cols\": 1,}", "[1 2]", "{\"a\":1e400}", "nul"}) {
        EXPECT_FALSE(parse_vox_tables(text).ok()) << text;
    }
    // White space is also accepted before the value.
    EXPECT_TRUE(parse_vox_tables(" {} \n\t").ok()) << "white space may follow";
}

TEST(VoxTables, NativeAnswersOneAndReplacesTheWholeTable) {
    ASSERT_EQ(tables_answer(std::string(R"({"cols": 8, "blocks":[[3, 1], [4, 2]]})")), 1.0);
    ASSERT_NE(stored_vox_tables(), nullptr);
    EXPECT_EQ(stored_vox_tables()->flags[3], 1u);

    // The second table names only block 4 and gives no cols. So block 3 drops back to 0 and cols
    // to the default 16.
    ASSERT_EQ(tables_answer(std::string(R"({"blocks":[[4, 8]]})")), 1.0);
    EXPECT_EQ(stored_vox_tables()->flags[3], 0u) << "nothing of the previous table survives";
    EXPECT_EQ(stored_vox_tables()->flags[4], 8u);
    EXPECT_EQ(stored_vox_tables()->cols, 16);
}

TEST(VoxTables, NativeAnswersZeroForBrokenTextAndKeepsThePreviousTable) {
    ASSERT_EQ(tables_answer(std::string(R"({"blocks":[[6, 16]]})")), 1.0);
    // Both texts are unfinished JSON and answer 0. The table from the first call stays stored.
    EXPECT_EQ(tables_answer(std::string("{")), 0.0);
    EXPECT_EQ(tables_answer(std::string("{\"blocks\":[[6, 1]]")), 0.0);
    ASSERT_NE(stored_vox_tables(), nullptr);
    EXPECT_EQ(stored_vox_tables()->flags[6], 16u);
    // Numbers and lists convert to text first: 12 is JSON, a list is not.
    EXPECT_EQ(tables_answer(12.0), 1.0);
    EXPECT_EQ(tables_answer(std::vector<float>{1.0f}), 0.0);
}

// The word-at-a-time scan finds exactly the cells a cell-by-cell look
// finds, for sets of no, one, four and many blocks (past four the scan looks
// at every cell), block ids at both ends of the range, and rows of every
// length up to past three words.
TEST(BlockFinder, FindsExactlyTheCellsOfTheSet) {
    const std::vector<std::vector<uint8_t>> sets = {{}, {7}, {0}, {255}, {1, 2, 128, 255}, {3, 9, 10, 11, 200, 0}};
    std::vector<uint8_t> row;
    // The row is 27 spread-out bytes followed by an 11-byte tail of ids taken from the sets, with
    // repeats, for 38 bytes in all.
    for (int i = 0; i < 27; ++i) row.push_back(static_cast<uint8_t>((i * 37 + 3) % 256));
    for (const uint8_t id : {0, 1, 2, 3, 7, 7, 9, 128, 255, 255, 200}) row.push_back(id);
    for (const auto& set : sets) {
        VoxTables tables;
        for (const uint8_t block : set) tables.flags[block] = vox_emitter | vox_opaque;
        // Block 5 carries only vox_opaque, so a finder built for vox_emitter must never report it.
        tables.flags[5] = vox_opaque;  // another flag does not count
        const BlockFinder finder(tables, vox_emitter);
        EXPECT_EQ(finder.any(), !set.empty());
        // Starts 0 to 2 shift the row pointer. Every count up to the end of the row is tried,
        // including 0.
        for (size_t start = 0; start < 3; ++start) {
            for (size_t count = 0; start + count <= row.size(); ++count) {
                std::vector<size_t> found, expected;
                // The callback gets indexes counted from the start pointer, which is why expected
                // stores i and not start + i.
                finder.scan(row.data() + start, count, [&](size_t i) { found.push_back(i); });
                for (size_t i = 0; i < count; ++i) {
                    if (std::find(set.begin(), set.end(), row[start + i]) != set.end()) expected.push_back(i);
                }
                ASSERT_EQ(found, expected) << set.size() << " blocks, start " << start << ", count " << count;
            }
        }
    }
}

}  // namespace
}  // namespace qz
