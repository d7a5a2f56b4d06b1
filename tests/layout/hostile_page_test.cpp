// Pages that a hostile game could build, in the player's script runtime:
// style values and style sheets of a million characters are read in one
// pass (programs/hostile_values.js), and trees built by script deeper than
// markup nests are laid out and painted down to that bound while the rest
// of the page is laid out and painted (programs/deep_trees.js). Their
// results are in expected/. Each program would take hours, or throw,
// where a pattern backtracked or a walk recursed without a bound. A style
// sheet put in and taken out every frame, by itself or with an ancestor,
// leaves the script heap as it was (programs/sheet_rounds.js).

#include <gtest/gtest.h>
#include <v8.h>

#include <nlohmann/json.hpp>
#include <string>

#include "qz_scripts.h"
#include "script/script_runtime.h"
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

// The script heap in use after a full collection.
size_t used_heap_after_collection(ScriptRuntime& runtime) {
    v8::Isolate* isolate = runtime.isolate();
    v8::Isolate::Scope scope(isolate);
    isolate->LowMemoryNotification();
    v8::HeapStatistics stats;
    isolate->GetHeapStatistics(&stats);
    return stats.used_heap_size();
}

// What the last __sheetRounds call reported.
nlohmann::json rounds_report(const std::string& out) {
    const size_t at = out.rfind("QZROUNDS ");
    if (at == std::string::npos) return nlohmann::json{{"error", "no report in: " + out}};
    return nlohmann::json::parse(out.substr(at + 9, out.find('\n', at) - at - 9));
}

// How the sheet leaves the page each round (programs/sheet_rounds.js).
class HostileSheets : public testing::TestWithParam<const char*> {};

TEST_P(HostileSheets, ASheetPutInAndTakenOutEveryFrameLeavesTheScriptHeapAsItWas) {
    const std::string way = GetParam();
    const ScriptList scripts = {
        {"prelude.js", std::string(scripts::prelude_js)},
        {"dom.js", std::string(scripts::dom_js)},
        {"layout.js", std::string(scripts::layout_js)},
        {"sheet_rounds.js", file_text(layout_dir() + "programs/sheet_rounds.js")},
    };
    testing::internal::CaptureStdout();
    auto created = ScriptRuntime::create(scripts, 800, 600, 1.0);
    if (!created) {
        (void)testing::internal::GetCapturedStdout();
        FAIL() << created.error();
    }
    ScriptRuntime& runtime = *created.value();
    runtime.call_global("__sheetRounds", {50.0, way});
    const size_t warm = used_heap_after_collection(runtime);
    runtime.call_global("__sheetRounds", {300.0, way});
    const size_t after = used_heap_after_collection(runtime);
    const nlohmann::json report = rounds_report(testing::internal::GetCapturedStdout());
    ASSERT_FALSE(report.contains("error")) << report.dump();
    // Each round's sheet styles the page while it is in, and its 200 rules
    // go with it: 300 rounds kept would hold about 10 MiB.
    EXPECT_EQ(report["styledWhileIn"], 300);
    EXPECT_EQ(report["afterMargin"], "undefined");
    EXPECT_EQ(report["afterColour"], "#eee");
    EXPECT_LT(after, warm + (1u << 20)) << way << ": script heap " << warm << " bytes after 50 rounds, " << after
                                        << " after 300 more";
}

INSTANTIATE_TEST_SUITE_P(Ways, HostileSheets,
                         testing::Values("itself", "parent", "replaceChildren", "textContent", "innerHTML"),
                         [](const testing::TestParamInfo<const char*>& way) { return std::string(way.param); });

}  // namespace
}  // namespace qz
