#pragma once
// Runs node's test runner on a test file, each file one GoogleTest case.

#include <string>

#include "support/command_run.h"

namespace qz::test {

// `node --test` on the file, with the given environment assignments
// ("NAME='value' ...") in front.
CommandResult run_node_tests(const std::string& file, const std::string& environment = "");

// "scene_writer.test.js" -> "SceneWriter".
std::string node_test_case_name(const std::string& file);

}  // namespace qz::test
