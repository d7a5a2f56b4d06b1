// The UI layer after page changes: painting only what changed gives the
// boxes, the hit boxes and the pixels of a whole layout and paint after
// every change of a table of page programs (programs/page_changes.js),
// each change painted the way the table names, and moved layouts reused
// both ways (moved by the difference, or laid out again); and after every
// change of random pages and change lists made from a fixed list of seeds
// (programs/page_changes_generated.js).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/dom_scripts.h"
#include "support/file_text.h"
#include "support/paths.h"

namespace qz {
namespace {

TEST(PageChanges, PaintingWhatChangedGivesTheBoxesHitsAndPixelsOfAWholePaint) {
    const nlohmann::json result = test::run_dom_scripts(
        {{"page_changes.js", test::file_text(test::source_dir() + "/tests/layout/programs/page_changes.js")}});
    ASSERT_FALSE(result.contains("error")) << result.dump();
    EXPECT_EQ(result["mismatches"], nlohmann::json::array()) << result["mismatches"].dump(2);
    EXPECT_GE(result["steps"].get<int>(), 70);
    // Both ways of bringing moved content up to date were taken.
    EXPECT_GT(result["kept content moved"]["exactly"].get<int>(), 0) << result["kept content moved"].dump();
    EXPECT_GT(result["kept content moved"]["laidOut"].get<int>(), 0) << result["kept content moved"].dump();
}

// The generated pages in shards of seeds, so that the shards can run side
// by side.
constexpr int kPagesPerShard = 40;

class GeneratedPageChanges : public testing::TestWithParam<int> {};

TEST_P(GeneratedPageChanges, PaintingWhatChangedGivesTheBoxesHitsAndPixelsOfAWholePaint) {
    const int first = 1 + GetParam() * kPagesPerShard;
    const std::string seeds = "globalThis.__generatedPages = { first: " + std::to_string(first) +
                              ", count: " + std::to_string(kPagesPerShard) + " };";
    const nlohmann::json result = test::run_dom_scripts(
        {{"seeds.js", seeds},
         {"page_changes_generated.js",
          test::file_text(test::source_dir() + "/tests/layout/programs/page_changes_generated.js")}});
    ASSERT_FALSE(result.contains("error")) << result.dump();
    EXPECT_EQ(result["mismatches"], nlohmann::json::array()) << result["mismatches"].dump(2);
    EXPECT_EQ(result["pages"], kPagesPerShard);
    EXPECT_GE(result["steps"].get<int>(), 10 * kPagesPerShard);
    // Most changes took the changed-parts path and painted rectangles.
    const nlohmann::json& ways = result["ways"];
    EXPECT_GT(ways["rects"].get<int>(), ways["paint"].get<int>() + ways["layout"].get<int>()) << ways.dump();
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedPageChanges, testing::Range(0, 8));

}  // namespace
}  // namespace qz
