#pragma once
// Runs node's test runner on a test file, each file one GoogleTest case.

#include <string>

namespace qz::test {

struct CommandResult {
    int status = -1;  // -1 when it did not exit normally
    std::string output;  // standard output and standard error together
};

// `node --test` on the file, with the given environment assignments
// ("NAME='value' ...") in front.
CommandResult run_node_tests(const std::string& file, const std::string& environment = "");

// "scene_writer.test.js" -> "SceneWriter".
std::string node_test_case_name(const std::string& file);

}  // namespace qz::test
