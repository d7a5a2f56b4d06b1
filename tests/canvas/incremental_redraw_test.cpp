// The incremental redraw against the full redraw it replaces: a table of
// animated canvas programs, and the UI canvas of a page painted whole in
// every frame, run frame by frame both ways must give the same pixels in
// every frame, to the bit.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "canvas_pixels.h"
#include "support/canvas_programs.h"
#include "support/dom_scripts.h"
#include "support/file_text.h"
#include "support/paths.h"

namespace qz {
namespace {

constexpr uint32_t screen_canvas = 1;
constexpr int frames = 24;

// The first pixel that differs, as text; empty when the canvases agree
// exactly.
std::string first_difference(const NativeState& a, const NativeState& b, uint32_t id) {
    const Pixmap& pa = a.canvas_table.at(id).pixels;
    for (uint32_t y = 0; y < pa.height; ++y) {
        for (uint32_t x = 0; x < pa.width; ++x) {
            const test::Rgba p = test::pixel_at(a, id, x, y), q = test::pixel_at(b, id, x, y);
            if (p != q) {
                return std::string("(") + std::to_string(x) + ", " + std::to_string(y) + "): " + test::text_of(p) + " against " +
                       test::text_of(q);
            }
        }
    }
    return {};
}

TEST(IncrementalRedraw, EveryFrameOfEveryProgramMatchesTheFullRedraw) {
    for (const test::CanvasProgram& program : test::canvas_programs()) {
        NativeState incremental;
        NativeState full;
        incremental.gpu_hud_allowed = false;
        full.gpu_hud_allowed = false;
        full.partial_allowed = false;
        std::string difference;
        for (int frame = 0; frame < frames && difference.empty(); ++frame) {
            test::render_program_frame(incremental, screen_canvas, program, frame);
            test::render_program_frame(full, screen_canvas, program, frame);
            difference = first_difference(incremental, full, screen_canvas);
            EXPECT_TRUE(difference.empty()) << program.name << ", frame " << frame << ": " << difference;
        }
        if (!difference.empty()) continue;  // the next program, past this one's first difference
        const CanvasStats& stats =
            incremental.canvas_stats.at(CanvasStatsKey{screen_canvas, program.width, program.height});
        EXPECT_EQ(stats.batches, static_cast<uint64_t>(frames)) << program.name;
        if (program.mostly_partial) {
            EXPECT_GE(stats.partial, static_cast<uint64_t>(frames / 2)) << program.name;
        }
        EXPECT_EQ(full.canvas_stats.at(CanvasStatsKey{screen_canvas, program.width, program.height}).partial, 0u);
    }
}

// The page's rounded translucent borders, bars and badges and its text, as
// layout.js paints them into the UI canvas, with a cursor and a badge
// moving over them.
TEST(IncrementalRedraw, TheUiCanvasOfAPagePaintedWholeMatchesTheFullRedraw) {
    const nlohmann::json result = test::run_dom_scripts(
        {{"ui_page_batches.js", test::file_text(test::source_dir() + "/tests/canvas/programs/ui_page_batches.js")}});
    ASSERT_FALSE(result.contains("error")) << result.dump();
    EXPECT_EQ(result["errors"], nlohmann::json::array());
    const nlohmann::json& batches = result["batches"];
    ASSERT_GE(batches.size(), size_t{frames});
    NativeState incremental;
    NativeState full;
    incremental.gpu_hud_allowed = false;
    full.gpu_hud_allowed = false;
    full.partial_allowed = false;
    uint32_t id = 0, width = 0, height = 0;
    for (size_t i = 0; i < batches.size(); ++i) {
        id = batches[i][0].get<uint32_t>();
        width = batches[i][1].get<uint32_t>();
        height = batches[i][2].get<uint32_t>();
        const std::string text = batches[i][3].get<std::string>();
        render_canvas(incremental, id, width, height, text);
        render_canvas(full, id, width, height, text);
        const std::string difference = first_difference(incremental, full, id);
        ASSERT_TRUE(difference.empty()) << "batch " << i << ": " << difference;
    }
    EXPECT_GE(incremental.canvas_stats.at(CanvasStatsKey{id, width, height}).partial, batches.size() / 2);
}

}  // namespace
}  // namespace qz
