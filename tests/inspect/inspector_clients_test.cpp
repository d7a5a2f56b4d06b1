// Real DevTools clients against the real player (tests/inspect/*.test.js):
// curl, a DevTools-protocol client from npm, raw sockets and node's own
// debugger. Each file is one case that must exit with status 0.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/node_tests.h"
#include "support/paths.h"

namespace qz {
namespace {

class InspectorClients : public testing::TestWithParam<const char*> {};

TEST_P(InspectorClients, NodeTestsPass) {
    const std::string root = test::source_dir();
    const std::string modules = root + "/build/node/inspect/node_modules";
    ASSERT_TRUE(std::filesystem::exists(modules + "/chrome-remote-interface"))
        << modules << " is missing: run tools/setup.sh";
    const std::string environment = "QZ_TEST_ROOT='" + root + "' QZ_TEST_PLAYER='" + test::player_path() +
                                    "' NODE_PATH='" + modules + "'";
    const test::CommandResult result = test::run_node_tests(root + "/tests/inspect/" + GetParam(), environment);
    EXPECT_EQ(result.status, 0) << result.output;
}

std::string case_name(const testing::TestParamInfo<const char*>& info) {
    return test::node_test_case_name(info.param);
}

INSTANTIATE_TEST_SUITE_P(Files, InspectorClients,
                         testing::Values("discovery.test.js", "session.test.js", "connections.test.js",
                                         "wait.test.js", "ports.test.js", "node_inspect.test.js", "exceptions.test.js",
                                         "profiler.test.js"),
                         case_name);

}  // namespace
}  // namespace qz
