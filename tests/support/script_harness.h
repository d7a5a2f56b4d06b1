#pragma once
// Runs small script lists in the real ScriptRuntime.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/script_runtime.h"

namespace qz::test {

// A list that defines an empty __frame first, then the given entries.
ScriptList with_frame(std::vector<std::pair<std::string, std::string>> entries);

// Creates the runtime, failing the test on a start-up error.
std::unique_ptr<ScriptRuntime> start_runtime(const ScriptList& scripts);

// The start-up error of the list, or "" when it started.
std::string startup_error(const ScriptList& scripts);

// Calls the named global through the runtime and answers what the call
// logged through QZN.log.
std::string logged_by(ScriptRuntime& runtime, const std::string& global, std::vector<ScriptArg> args = {});

}  // namespace qz::test
