// DOM programs run in the player's script runtime with dom.js, compared
// with what headless Chromium gave for the same programs (reference/*.json,
// made by support/make_references.js) except where the player differs on
// purpose (reference/differences.json), and canvas programs compared with
// expected/*.json.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "support/dom_scripts.h"
#include "support/file_text.h"
#include "support/paths.h"

namespace qz {
namespace {

using test::file_text;

// All programs, references and expected results are read under this one folder.
std::string dom_dir() { return test::source_dir() + "/tests/dom/"; }

// nlohmann::json::parse throws on malformed text, so a broken reference ends the test with an
// exception rather than a failed expectation.
nlohmann::json read_json(const std::string& path) { return nlohmann::json::parse(file_text(path)); }

// The checks that the program reported, or an error text.
nlohmann::json run_program(const std::string& program) {
    // The program's path relative to the DOM folder also serves as its script name in the runtime.
    return test::run_dom_scripts({{program, file_text(dom_dir() + program)}});
}

class BrowserComparison : public testing::TestWithParam<const char*> {};

TEST_P(BrowserComparison, MatchesChromiumExceptWhereThePlayerDiffersOnPurpose) {
    const std::string name = GetParam();
    const nlohmann::json ours = run_program("programs/" + name + ".js");
    // An error result would otherwise show up as a missing check, hiding the error text.
    ASSERT_FALSE(ours.contains("error")) << ours.dump();
    const nlohmann::json browser = read_json(dom_dir() + "reference/" + name + ".json");
    const nlohmann::json differences = read_json(dom_dir() + "reference/differences.json");
    // A program with no entry in differences.json gets an empty object, so every one of its checks
    // is compared with Chromium's value.
    const nlohmann::json wanted_here = differences.value(name, nlohmann::json::object());
    for (const auto& [check, value] : browser.items()) {
        ASSERT_TRUE(ours.contains(check)) << name << ": missing check " << check;
        if (wanted_here.contains(check)) {
            // For a listed difference, only the "player" value is compared, never Chromium's.
            EXPECT_EQ(ours[check], wanted_here[check]["player"]) << name << ": " << check;
        } else {
            EXPECT_EQ(ours[check], value) << name << ": " << check;
        }
    }
    // With the loop above requiring every browser check, equal sizes also forbid checks that
    // Chromium did not report.
    EXPECT_EQ(ours.size(), browser.size()) << name;
}

// Each name stands for programs/<name>.js and reference/<name>.json, and the lambda names the test
// after it.
INSTANTIATE_TEST_SUITE_P(Programs, BrowserComparison,
                         testing::Values("tree", "insert_adjacent", "classlist_style", "events", "rules",
                                         "sheet_changes",
                                         "query", "declarations", "markup", "entities", "selectors",
                                         "computed", "storage", "painted_values"),
                         [](const testing::TestParamInfo<const char*>& program) { return std::string(program.param); });

class PlayerPrograms : public testing::TestWithParam<const char*> {};

TEST_P(PlayerPrograms, GiveTheExpectedResults) {
    const std::string name = GetParam();
    const nlohmann::json ours = run_program("player/" + name + ".js");
    const nlohmann::json expected = read_json(dom_dir() + "expected/" + name + ".json");
    for (const auto& [check, value] : expected.items()) {
        // value() gives null for a check the program did not report, so that check fails as an
        // inequality instead of throwing.
        EXPECT_EQ(ours.value(check, nlohmann::json()), value) << name << ": " << check;
    }
    EXPECT_EQ(ours.size(), expected.size()) << ours.dump(2);
}

INSTANTIATE_TEST_SUITE_P(Programs, PlayerPrograms,
                         testing::Values("canvas_element", "canvas_dump", "placeholder", "dom_core", "computed_style",
                                         "deep_tree", "sibling_walks"),
                         [](const testing::TestParamInfo<const char*>& program) { return std::string(program.param); });

TEST(CanvasSizeWrite, ResetsTheDrawingStateOnTheNativeSideToo) {
    const nlohmann::json ours = run_program("player/size_reset.js");
    ASSERT_TRUE(ours.contains("batches")) << ours.dump();
    // Each batch is an array: canvas id, two numbers and the command text, passed as they are to
    // render_canvas.
    ASSERT_EQ(ours["batches"].size(), 2u) << ours.dump();
    NativeState native;
    std::vector<DrawState> after;
    for (const nlohmann::json& call : ours["batches"]) {
        render_canvas(native, call[0].get<uint32_t>(), call[1].get<uint32_t>(), call[2].get<uint32_t>(),
                      call[3].get<std::string>());
        // The drawing state is copied after each batch, so the first copy still holds what the
        // second batch must reset.
        after.push_back(native.canvas_table.at(call[0].get<uint32_t>()).state);
    }
    // This shows the first batch really changed the native state (a fill colour and a translation
    // of 7), so a default state later proves a reset.
    EXPECT_EQ(std::get<Color>(after[0].fill_style), (Color{1, 0, 0, 1}));
    EXPECT_EQ(after[0].transform.tx, 7);
    // The table's first entry is taken as the canvas both batches drew on.
    const CanvasEntry& drawing = native.canvas_table.begin()->second;
    EXPECT_EQ(drawing.state, default_draw_state());
    EXPECT_TRUE(drawing.saved_states.empty());
}

}  // namespace
}  // namespace qz
