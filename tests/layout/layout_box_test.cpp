// The page layout in the player's script runtime: the boxes of a table of
// pages (tests/layout/pages.js) compared with the boxes headless Chromium
// gave (reference/boxes.json, made by support/make_references.js), with
// Chromium's own text widths; the same boxes whether or not placements
// reuse earlier layouts of their pass; nested flex containers laid out a
// bounded number of times; and page painting, as recorded commands and as
// pixels of letter-spaced text with shadows.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "support/dom_scripts.h"
#include "support/file_text.h"
#include "support/paths.h"

namespace qz {
namespace {

using test::file_text;

std::string layout_dir() { return test::source_dir() + "/tests/layout/"; }

const nlohmann::json& reference() {
    static const nlohmann::json ref = nlohmann::json::parse(file_text(layout_dir() + "reference/boxes.json"));
    return ref;
}

// Text widths from the reference; a text missing from it is reported.
std::string widths_script() {
    return "(function () {\n"
           "  const widths = " + reference()["widths"].dump() + ";\n"
           "  const missing = [];\n"
           "  QZN.measure = (font, text) => {\n"
           "    const w = widths[font + '\\u0001' + text];\n"
           "    if (w === undefined) missing.push(font + ' | ' + text);\n"
           "    return w === undefined ? text.length * 6 : w;\n"
           "  };\n"
           "  const finish = globalThis.done;\n"
           "  globalThis.done = () => { check('unmeasured', missing); finish(); };\n"
           "})();\n";
}

nlohmann::json run(const std::vector<std::pair<std::string, std::string>>& programs) {
    return test::run_dom_scripts(programs);
}

nlohmann::json page_boxes(bool reuse, bool chromium_widths = true) {
    return run({{"widths.js", chromium_widths ? widths_script() : "check('unmeasured', []);"},
                {"reuse.js", std::string("__layoutProbe.reuseLayouts(") + (reuse ? "true" : "false") + ");"},
                {"pages.js", file_text(layout_dir() + "pages.js")},
                {"measure_boxes.js", file_text(layout_dir() + "support/measure_boxes.js")}});
}

// The page table's rows: name, whether text widths enter, and the boxes
// that differ on purpose.
nlohmann::json page_table() {
    return run({{"pages.js", file_text(layout_dir() + "pages.js")},
                {"table.js", "check('pages', LAYOUT_PAGES.map((p) => ({ name: p.name, text: !!p.text, differs: p.differs || {} })));"
                             "done();"}})["pages"];
}

bool near(const nlohmann::json& a, const nlohmann::json& b, double tolerance) {
    if (!a.is_array() || !b.is_array() || a.size() != 4 || b.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (std::fabs(a[i].get<double>() - b[i].get<double>()) > tolerance) return false;
    }
    return true;
}

void expect_chromium_boxes(bool chromium_widths) {
    const nlohmann::json ours = page_boxes(true, chromium_widths);
    ASSERT_FALSE(ours.contains("error")) << ours.dump();
    EXPECT_EQ(ours["unmeasured"], nlohmann::json::array()) << "texts without a Chromium width";
    const nlohmann::json pages = page_table();
    ASSERT_EQ(pages.size(), reference()["boxes"].size());
    for (const nlohmann::json& page : pages) {
        const std::string name = page["name"];
        const nlohmann::json& browser = reference()["boxes"][name];
        const nlohmann::json& mine = ours["boxes"][name];
        const double tolerance = page["text"].get<bool>() ? 2.0 : 0.5;
        ASSERT_EQ(mine.size(), browser.size()) << name;
        for (const auto& [id, box] : browser.items()) {
            if (page["differs"].contains(id)) {
                const nlohmann::json& row = page["differs"][id];
                EXPECT_TRUE(near(mine[id], row["box"], 0.01))
                    << name << " #" << id << ": " << mine[id].dump() << " (" << row["why"].get<std::string>() << ")";
            } else {
                EXPECT_TRUE(near(mine[id], box, tolerance))
                    << name << " #" << id << ": ours " << mine[id].dump() << ", Chromium " << box.dump();
            }
        }
    }
}

TEST(PageLayout, BoxesMatchChromiumExceptWhereThePlayerDiffersOnPurpose) { expect_chromium_boxes(true); }

// The same with the player's own text widths (Pango over the machine's
// DejaVu fonts, as Chromium uses them).
TEST(PageLayout, BoxesMatchChromiumWithThePlayersOwnTextWidths) { expect_chromium_boxes(false); }

TEST(PageLayout, ReusingLayoutsWithinAPassGivesTheSameBoxes) {
    const nlohmann::json reused = page_boxes(true);
    const nlohmann::json fresh = page_boxes(false);
    ASSERT_FALSE(reused.contains("error")) << reused.dump();
    EXPECT_EQ(reused["boxes"], fresh["boxes"]);
}

// Eight levels of stretched flex rows and columns: without reuse every
// level would lay its subtree out twice (256 times at the bottom).
TEST(PageLayout, NestedFlexContainersAreLaidOutABoundedNumberOfTimes) {
    const char* program = R"(
      const build = (depth) => depth === 0 ? '<div style="height:10px">x</div>' :
        '<div style="display:flex;' + (depth % 2 ? 'flex-direction:column;' : '') + 'padding:1px">' + build(depth - 1) + '<div>y</div></div>';
      const root = document.createElement('div');
      root.innerHTML = build(8);
      document.body.appendChild(root);
      const ctx = document.createElement('canvas').getContext('2d');
      const elements = root.querySelectorAll('*').length + 1;
      const before = __layoutProbe.placements();
      __layoutPaint(ctx, document.body, 800, 600);
      check('elements', elements);
      check('layouts', __layoutProbe.placements() - before);
      done();
    )";
    const nlohmann::json result = run({{"nested.js", program}});
    ASSERT_FALSE(result.contains("error")) << result.dump();
    EXPECT_LE(result["layouts"].get<int>(), 3 * result["elements"].get<int>()) << result.dump();
}

// Painting as recorded commands, hit boxes, the layer list and partial
// repaints: programs/paint_commands.js, its results in
// expected/paint_commands.json.
TEST(PagePainting, RecordsTheExpectedCommandsAndHitBoxes) {
    const std::string colour_cases = file_text(test::source_dir() + "/tests/canvas/color_text_cases.json");
    const nlohmann::json ours = run({{"colour_cases.js", "globalThis.__colourTextCases = " + colour_cases + ";"},
                                     {"paint_commands.js", file_text(layout_dir() + "programs/paint_commands.js")}});
    ASSERT_FALSE(ours.contains("error")) << ours.dump();
    const nlohmann::json expected = nlohmann::json::parse(file_text(layout_dir() + "expected/paint_commands.json"));
    for (const auto& [check, value] : expected.items()) {
        EXPECT_EQ(ours.value(check, nlohmann::json()), value) << check;
    }
    EXPECT_EQ(ours.size(), expected.size()) << ours.dump(2);
}

// A letter-spaced text's shadow lies under all its characters: painted
// alike as one text and as its shadow alone under the text alone
// (programs/spaced_shadows.js).
TEST(PagePainting, ALetterSpacedTextsShadowLiesUnderAllItsCharacters) {
    const nlohmann::json result = run({{"spaced_shadows.js", file_text(layout_dir() + "programs/spaced_shadows.js")}});
    ASSERT_FALSE(result.contains("error")) << result.dump();
    ASSERT_EQ(result["cases"].size(), 5u) << result.dump();
    for (const auto& [name, found] : result["cases"].items()) {
        EXPECT_EQ(found["differ"], 0) << name << ": pixels that differ";
        EXPECT_EQ(found["shadowed"], true) << name << ": no shadow shows";
    }
}

// Letter-spaced characters placed from the measures of short windows lie
// where the measures of the whole text before each placed them, on
// hand-picked and generated texts (programs/spaced_positions.js); a long
// spaced line measures a bounded amount of text per character, at 1,000
// and at 4,000 characters alike (the whole text before each would be 500
// and 2,000 code units a character).
TEST(PagePainting, LetterSpacedCharactersLieWhereTheWholeTextBeforeEachPutsThem) {
    const nlohmann::json result = run({{"spaced_positions.js", file_text(layout_dir() + "programs/spaced_positions.js")}});
    ASSERT_FALSE(result.contains("error")) << result.dump();
    EXPECT_GE(result["cases"].get<int>(), 500);
    EXPECT_EQ(result["mismatches"], nlohmann::json::array()) << result["mismatches"].dump(1);
    const nlohmann::json& per_character = result["code units measured per character"];
    ASSERT_EQ(per_character.size(), 2u) << result.dump();
    for (const nlohmann::json& units : per_character) EXPECT_LE(units.get<double>(), 12.0) << per_character.dump();
    EXPECT_EQ(result["code units measured for a spaced text again"], 0);
    EXPECT_EQ(result["offsets of a spaced text again at another spacing"], true);
}

}  // namespace
}  // namespace qz
