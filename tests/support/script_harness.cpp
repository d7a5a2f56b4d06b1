/*
 * Builds script lists led by a frame.js that defines an empty __frame, creates runtimes with the
 * arguments 800, 600 and 1.5, and captures what a call to a global prints.
 */
#include "support/script_harness.h"

#include <gtest/gtest.h>

namespace qz::test {

ScriptList with_frame(std::vector<std::pair<std::string, std::string>> entries) {
    // frame.js runs first, so a later entry can replace globalThis.__frame.
    ScriptList list{{"frame.js", "globalThis.__frame = function (t, dt) {};"}};
    for (auto& [name, source] : entries) list.push_back({std::move(name), std::move(source)});
    return list;
}

std::unique_ptr<ScriptRuntime> start_runtime(const ScriptList& scripts) {
    auto runtime = ScriptRuntime::create(scripts, 800, 600, 1.5);
    // EXPECT_TRUE records a failure with the error text but the test goes on, so callers get null
    // and must check it.
    EXPECT_TRUE(runtime.ok()) << (runtime.ok() ? "" : runtime.error());
    return runtime.ok() ? std::move(runtime).value() : nullptr;
}

std::string startup_error(const ScriptList& scripts) {
    auto runtime = ScriptRuntime::create(scripts, 800, 600, 1.5);
    return runtime.ok() ? "" : runtime.error();
}

std::string logged_by(ScriptRuntime& runtime, const std::string& global, std::vector<ScriptArg> args) {
    testing::internal::CaptureStdout();
    // Only standard output printed during the call is returned; call_global's own result is
    // dropped.
    runtime.call_global(global, args);
    return testing::internal::GetCapturedStdout();
}

}  // namespace qz::test
