// The incremental redraw against the full redraw it replaces: a table of
// animated canvas programs run frame by frame both ways must give the same
// pixels in every frame, to the bit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "canvas_pixels.h"
#include "support/canvas_programs.h"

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

}  // namespace
}  // namespace qz
