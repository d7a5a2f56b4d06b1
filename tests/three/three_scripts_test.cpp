// Runs the node tests of three_native.js (tests/three/*.test.js) against the
// built three.js bundle, each file one case that must exit with status 0; and
// runs the same kind of checks inside the player's own engine.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/node_tests.h"
#include "support/paths.h"
#include "support/player_run.h"

namespace qz {
namespace {

class ThreeNativeScript : public testing::TestWithParam<const char*> {};

TEST_P(ThreeNativeScript, NodeTestsPass) {
    const std::string root = test::source_dir();
    const std::string bundle = root + "/lib/velmar/three-0.186.1-fx.js";
    ASSERT_TRUE(std::filesystem::exists(bundle)) << bundle << " is missing: run tools/build_three.sh";
    const std::string file = root + "/tests/three/" + GetParam();
    const test::CommandResult result = test::run_node_tests(file);
    EXPECT_EQ(result.status, 0) << result.output;
}

std::string case_name(const testing::TestParamInfo<const char*>& info) {
    return test::node_test_case_name(info.param);
}

INSTANTIATE_TEST_SUITE_P(Files, ThreeNativeScript,
                         testing::Values("frame_header.test.js", "scene_writer.test.js",
                                         "default_game.test.js"),
                         case_name);

// Runs a check game of tests/three in the player: it quits with code 7 when
// every check held; a failed check ends the game with code 2 and its
// message on standard error.
void expect_checks_hold(const char* game) {
    const std::string root = test::source_dir();
    test::PlayerOptions options;
    options.args = {root + "/tests/three/" + game, "--lib=" + root + "/lib"};
    const test::PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 7) << run.err;
    EXPECT_NE(run.err.find("QZQUIT 7 ok"), std::string::npos) << run.err;
}

TEST(ThreeInPlayer, SceneWriterChecksHoldInThePlayersEngine) { expect_checks_hold("player_checks.js"); }

// Checks in the game's first frame, when the renderer exists.
TEST(ThreeInPlayer, RenderTargetsDrawAndReadBackInThePlayer) { expect_checks_hold("render_target_checks.js"); }

}  // namespace
}  // namespace qz
