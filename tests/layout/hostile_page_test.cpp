// Pages that a hostile game could build, in the player's script runtime:
// style values and style sheets of a million characters are read in one
// pass (programs/hostile_values.js), and trees built by script deeper than
// markup nests are laid out and painted down to that bound while the rest
// of the page is laid out and painted (programs/deep_trees.js). Their
// results are in expected/. Each program would take hours, or throw,
// where a pattern backtracked or a walk recursed without a bound.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/dom_scripts.h"
#include "support/file_text.h"
#include "support/paths.h"

namespace qz {
namespace {

using test::file_text;

std::string layout_dir() { return test::source_dir() + "/tests/layout/"; }

class HostilePages : public testing::TestWithParam<const char*> {};

TEST_P(HostilePages, GiveTheExpectedResults) {
    const std::string name = GetParam();
    const std::string program = "programs/" + name + ".js";
    const nlohmann::json ours = test::run_dom_scripts({{program, file_text(layout_dir() + program)}});
    ASSERT_FALSE(ours.contains("error")) << ours.dump();
    const nlohmann::json expected = nlohmann::json::parse(file_text(layout_dir() + "expected/" + name + ".json"));
    for (const auto& [check, value] : expected.items()) {
        EXPECT_EQ(ours.value(check, nlohmann::json()), value) << name << ": " << check;
    }
    EXPECT_EQ(ours.size(), expected.size()) << ours.dump(2);
}

INSTANTIATE_TEST_SUITE_P(Programs, HostilePages, testing::Values("hostile_values", "deep_trees", "style_sheets"),
                         [](const testing::TestParamInfo<const char*>& program) { return std::string(program.param); });

}  // namespace
}  // namespace qz
