// The UI layer after page changes: painting only what changed gives the
// boxes, the hit boxes and the pixels of a whole layout and paint after
// every change of a table of page programs (programs/page_changes.js),
// each change painted the way the table names, and moved layouts reused
// both ways (moved by the difference, or laid out again).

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

}  // namespace
}  // namespace qz
