/*
 * Runs command batches through the test canvas helper and checks the drawing state, the save stack
 * and the execution result that each run leaves. Each test builds a fresh canvas, so state carries
 * over only between runs on one canvas. Some runs pass an ExecutionMode that adds a base
 * transform, asks for a dry run or attaches a skip filter. The free functions mapped_box,
 * default_draw_state, clone_draw_state and draw_state_for_replay are checked directly at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "canvas/command_executor.h"
#include "canvas/command_parser.h"
#include "canvas/native_state.h"
#include "batch_runs.h"

namespace qz {
namespace {

using test::Canvas;

// The parser drops an fs whose colour it cannot read, so the executor never sees it: green stays
// in force after green, and the default opaque black stays on a fresh canvas.
TEST(CommandExecutor, AnUnparsableFillColourKeepsThePreviousStyle) {
    Canvas canvas;
    canvas.run(R"([["fs","#00ff00"],["fs","nonsense"],["fr",0,0,1,1]])");
    EXPECT_EQ(std::get<Color>(canvas.state.fill_style), (Color{0, 1, 0, 1}));
    Canvas fresh;
    fresh.run(R"([["fs","nonsense"],["fr",0,0,1,1]])");
    EXPECT_EQ(std::get<Color>(fresh.state.fill_style), (Color{0, 0, 0, 1}));
}

// tf replaces the matrix, and any missing trailing arguments count as zero, while x multiplies
// onto the current one. Under a scale of 2, the translation (5, 7) becomes (10, 14).
TEST(CommandExecutor, TransformsComposeInCanvasOrder) {
    Canvas canvas;
    canvas.run(R"([["tf",2,0,0,2]])");
    EXPECT_EQ(canvas.state.transform, (AffineTransform{2, 0, 0, 2, 0, 0}));
    canvas.run(R"([["x",1,0,0,1,5,7]])");
    EXPECT_EQ(canvas.state.transform, (AffineTransform{2, 0, 0, 2, 10, 14}));
    canvas.run(R"([["tf",1,0,0,1,3,4],["x",0,1,-1,0,0,0]])");
    // A rotation by 90 degrees after a translation: (1, 0) maps to (3, 5).
    const AffineTransform& t = canvas.state.transform;
    // Maps the point (1, 0): the rotation sends it to (0, 1), and the translation (3, 4) then
    // moves it to (3, 5).
    EXPECT_FLOAT_EQ(t.sx * 1 + t.kx * 0 + t.tx, 3);
    EXPECT_FLOAT_EQ(t.ky * 1 + t.sy * 0 + t.ty, 5);
}

// tf composes the base after the given matrix: translating by (4, 4) and then by (-10, -20) leaves
// (-6, -16).
TEST(CommandExecutor, SetTransformComposesWithTheBaseTransform) {
    Canvas canvas;
    ExecutionMode tile;
    tile.base = AffineTransform::translation(-10, -20);
    canvas.run(R"([["tf",1,0,0,1,4,4]])", tile);
    EXPECT_EQ(canvas.state.transform, (AffineTransform{1, 0, 0, 1, -6, -16}));
}

// Only a positive lw is kept, so 3 survives the 0 and -1 that follow it. Cap names are
// case-sensitive, so "ROUND" gives butt. A string alpha counts as zero, and 1e39 saturates to
// infinity in single precision.
TEST(CommandExecutor, StateOpsTakeEffect) {
    Canvas canvas;
    canvas.run(R"x([["lw",3],["lw",0],["lw",-1],["lc","ROUND"],["lj","round"],["ga","0.5"],)x"
               R"x(["gc","xor"],["ft","bold 12px serif"],["ta","center"],["tb","top"],)x"
               R"x(["sc","rgba(255,0,0,0.5)"],["sb",4],["sx",-2],["sy",1e39],["sm",false],["ld",[1,2]]])x");
    const DrawState& s = canvas.state;
    EXPECT_EQ(s.line_width, 3);
    EXPECT_EQ(s.line_cap, LineCap::butt);
    EXPECT_EQ(s.line_join, LineJoin::round);
    EXPECT_EQ(s.global_alpha, 0);
    EXPECT_EQ(s.composite_operation, CompositeOperation::exclusive_or);
    EXPECT_EQ(s.font, "bold 12px serif");
    EXPECT_EQ(s.font_size, 12);
    EXPECT_EQ(s.text_align, "center");
    EXPECT_EQ(s.text_baseline, "top");
    EXPECT_EQ(s.shadow_color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(s.shadow_blur, 4);
    EXPECT_EQ(s.shadow_offset_x, -2);
    EXPECT_EQ(s.shadow_offset_y, INFINITY);
    EXPECT_FALSE(s.image_smoothing);
    EXPECT_EQ(s.line_dash, (std::vector<float>{1, 2}));
}

// The default font size is 10. "9pt serif" gives 12, and "bold serif" has no readable size, so it
// is dropped and "20px a" stays. The restore brings back both the saved font and its derived size,
// and rst returns to the default.
TEST(CommandExecutor, FontSizeFollowsTheFont) {
    Canvas canvas;
    EXPECT_EQ(canvas.state.font_size, 10);
    canvas.run(R"([["ft","9pt serif"],["sv"],["ft","20px a"],["ft","bold serif"]])");
    EXPECT_EQ(canvas.state.font, "20px a");
    EXPECT_EQ(canvas.state.font_size, 20);
    canvas.run(R"([["rs"]])");
    EXPECT_EQ(canvas.state.font, "9pt serif");
    EXPECT_EQ(canvas.state.font_size, 12);
    canvas.run(R"([["rst"]])");
    EXPECT_EQ(canvas.state.font_size, 10);
}

// A restore on an empty stack does nothing, so the leading rs in each batch is harmless. The stack
// persists between runs, so the second batch pops what the first pushed.
TEST(CommandExecutor, SaveAndRestoreWorkAcrossBatches) {
    Canvas canvas;
    canvas.run(R"([["rs"],["fs","red"],["sv"],["fs","blue"],["tf",2,0,0,2,0,0]])");
    EXPECT_EQ(canvas.saved.size(), 1u);
    canvas.run(R"([["rs"],["rs"]])");
    EXPECT_TRUE(canvas.saved.empty());
    EXPECT_EQ(std::get<Color>(canvas.state.fill_style), (Color{1, 0, 0, 1}));
    EXPECT_EQ(canvas.state.transform, AffineTransform{});
}

// The cr after rst draws but changes no state, so the state must equal the defaults exactly, with
// both saved entries gone.
TEST(CommandExecutor, ResetReturnsToTheDefaultsAndEmptiesTheStack) {
    Canvas canvas;
    canvas.run(R"([["sv"],["sv"],["fs","red"],["x",3,0,0,3,1,1],["lw",9],["ft","30px serif"]])");
    canvas.run(R"([["rst"],["cr",0,0,100,50]])");
    EXPECT_EQ(canvas.state, default_draw_state());
    EXPECT_TRUE(canvas.saved.empty());
}

// A batch begins with a full clear, or with a fill that sets every pixel to
// one opaque colour whatever was there; each near miss leaves the flags
// false.
TEST(CommandExecutor, DryRunTellsWhetherTheBatchStartsWithAFullClear) {
    // One batch and the two flags its dry run should report; at most one flag is true in any case.
    struct Case {
        const char* batch;
        bool full_clear;
        bool opaque_fill;
    };
    // These cases treat the canvas as 100 × 50. Only the first drawing op counts, after any state
    // ops. It must cover every whole pixel under an invertible, axis-aligned transform (scaled or
    // mirrored) with no clip. For an opaque fill, the op must also use a solid opaque colour, a
    // global alpha of 1, no blurred or offset shadow, and source-over or copy. Example: cr from
    // -0.4 to 100 covers columns 0 to 99, but fr from 0.5 leaves half of column 0.
    const Case cases[] = {
        {R"([["cr",0,0,100,50],["fr",1,1,2,2]])", true, false},
        {R"([["sv"],["fs","red"],["cr",0,0,100,50]])", true, false},
        {R"([["fr",0,0,1,1],["cr",0,0,100,50]])", false, false},
        {R"([["cr",0,0,98,50]])", false, false},  // two columns are left as they were
        {R"([["cr",-0.4,0,100.4,50]])", true, false},  // whole pixels cover the canvas
        {R"([["sv"],["r",0,0,100,50],["clip"],["cr",0,0,100,50]])", false, false},  // clipped
        {R"([["tf",1,0.5,0,1,0,0],["cr",-100,-100,300,300]])", false, false},  // skewed
        {R"([["tf",0.5,0,0,0.5,0,0],["cr",0,0,100,50]])", false, false},
        {R"([["cr",0,0,-100,50]])", false, false},
        {R"([])", false, false},
        {R"([["fs","#000"],["fr",0,0,100,50],["fs","#f80"],["fr",10,10,5,5]])", false, true},
        {R"([["rst"],["sv"],["fs","red"],["fr",-3,-3,200,200]])", false, true},  // reaching beyond the canvas
        {R"([["gc","copy"],["fs","red"],["fr",0,0,100,50]])", false, true},
        {R"([["tf",2,0,0,2,0,0],["fs","red"],["fr",0,0,50,25]])", false, true},  // scaled, still covering
        {R"([["tf",-1,0,0,1,100,0],["fs","red"],["fr",0,0,100,50]])", false, true},  // mirrored
        {R"x([["sc","rgba(0,0,0,0.5)"],["fs","red"],["fr",0,0,100,50]])x", false, true},  // a shadow colour, but no shadow drawn
        {R"x([["fs","rgba(255,0,0,0.5)"],["fr",0,0,100,50]])x", false, false},  // translucent colour
        {R"([["ga",0.99],["fs","red"],["fr",0,0,100,50]])", false, false},  // translucent global alpha
        {R"([["fs","red"],["fr",0,0,99,50]])", false, false},  // one column short
        {R"([["fs","red"],["fr",0.5,0,100,50]])", false, false},  // half a column short
        {R"([["fs","red"],["fr",0,0,100,49.5]])", false, false},
        {R"([["fs",{"g":"l","x0":0,"y0":0,"x1":100,"y1":0,"stops":[[0,"#f00"],[1,"#00f"]]}],["fr",0,0,100,50]])", false, false},
        {R"([["sc","#000"],["sb",4],["fs","red"],["fr",0,0,100,50]])", false, false},  // a blurred shadow
        {R"([["sc","#000"],["sx",2],["fs","red"],["fr",0,0,100,50]])", false, false},  // an offset shadow
        {R"([["gc","lighter"],["fs","red"],["fr",0,0,100,50]])", false, false},
        {R"([["gc","destination-over"],["fs","red"],["fr",0,0,100,50]])", false, false},
        {R"([["tf",0.5,0,0,0.5,0,0],["fs","red"],["fr",0,0,100,50]])", false, false},  // scaled short of the canvas
        {R"([["tf",1,0.01,0,1,0,0],["fs","red"],["fr",-50,-50,200,200]])", false, false},  // skewed
        {R"([["tf",0,0,0,0,0,0],["fs","red"],["fr",-50,-50,200,200]])", false, false},  // not invertible
        {R"([["sv"],["r",0,0,100,50],["clip"],["fs","red"],["fr",0,0,100,50]])", false, false},  // clipped
        {R"([["fs","red"],["fr",0,0,-100,50]])", false, false},
        {R"([["fs","red"],["fr",1,1,2,2],["fr",0,0,100,50]])", false, false},  // not the first drawing op
        {R"([["cr",0,0,100,50],["fs","red"],["fr",0,0,100,50]])", true, false},  // a clear first
        {R"([["fs","red"],["bp"],["r",0,0,100,50],["f","nonzero"]])", false, false},  // a path, not fillRect
    };
    // Each case gets a fresh canvas, so no state leaks between cases. A dry run reports the flags
    // but runs no drawing op.
    for (const Case& c : cases) {
        Canvas canvas;
        ExecutionMode dry;
        dry.dry_run = true;
        const ExecutionResult result = canvas.run(c.batch, dry);
        EXPECT_EQ(result.starts_with_full_clear, c.full_clear) << c.batch;
        EXPECT_EQ(result.starts_with_opaque_fill, c.opaque_fill) << c.batch;
        EXPECT_EQ(result.drawing_ops_run, 0u) << c.batch;
    }
}

// Fingerprints pair with drawing ops in order. Here those ops are fr, fr, s, cr and f, while the
// fs between them is a state op that is never filtered. An op whose box misses every dirty
// rectangle is skipped; the empty box {50, 50, 50, 50} misses too.
TEST(CommandExecutor, TheSkipFilterLeavesOutDrawingOpsOutsideTheDirtyRectangle) {
    Canvas canvas;
    const CommandFingerprint boxes[] = {
        {1, 1, {0, 0, 10, 10}},   // overlaps
        {2, 1, {20, 20, 30, 30}},  // outside: skipped
        {3, 0, {20, 20, 30, 30}},  // no box: runs
        {4, 1, {50, 50, 50, 50}},  // outside: skipped
    };
    const PixelRect dirty[] = {{0, 0, 8, 8}};
    SkipFilter filter{boxes, dirty};
    ExecutionMode mode;
    mode.skip = &filter;
    const ExecutionResult result = canvas.run(
        R"([["fr",0,0,1,1],["fs","red"],["fr",0,0,1,1],["s"],["cr",0,0,1,1],["f"]])", mode);
    // The fifth drawing op has no entry and runs.
    EXPECT_EQ(result.drawing_ops_skipped, 2u);
    // Ops 1, 3 and 5 run, and ops 2 and 4 are skipped.
    EXPECT_EQ(result.drawing_ops_run, 3u);
    // The fs applied even though the drawing op after it was skipped.
    EXPECT_EQ(std::get<Color>(canvas.state.fill_style), (Color{1, 0, 0, 1}));
}

// Timings are keyed by op name and add up across runs, dry runs included. The two fr ops share a
// key, and "bogus" is dropped by the parser, so three keys remain.
TEST(CommandExecutor, EveryRunAddsToThePerCommandTiming) {
    Canvas canvas;
    canvas.run(R"([["fr",0,0,1,1],["fr",0,0,1,1],["sv"],["bogus"]])");
    ExecutionMode dry;
    dry.dry_run = true;
    canvas.run(R"([["rs"]])", dry);
    EXPECT_EQ(canvas.native.command_ms.size(), 3u);
    for (const char* name : {"fr", "sv", "rs"}) {
        ASSERT_TRUE(canvas.native.command_ms.contains(name)) << name;
        EXPECT_GE(canvas.native.command_ms.at(name), 0.0);
    }
}

TEST(CommandExecutor, MappedBoxes) {
    // The margin widens every side: the rectangle (0, 0, 10, 5) with margin 2 gives (-2, -2, 12,
    // 7).
    EXPECT_EQ(mapped_box(AffineTransform{}, 0, 0, 10, 5, 2), (PixelRect{-2, -2, 12, 7}));
    // Scale 2 plus translation 1 maps x from 0.5 to 2 and from 1.5 to 4, and y from 0 to 1 and
    // from 1 to 3.
    EXPECT_EQ(mapped_box(AffineTransform{2, 0, 0, 2, 1, 1}, 0.5f, 0, 1, 1, 0), (PixelRect{2, 1, 4, 3}));
    // A negative or infinite size gives an empty box. A huge finite size clamps to the 32-bit
    // range instead.
    EXPECT_EQ(mapped_box(AffineTransform{}, 0, 0, -1, 5, 2), PixelRect{});
    EXPECT_EQ(mapped_box(AffineTransform{}, 0, 0, INFINITY, 5, 2), PixelRect{});
    EXPECT_EQ(mapped_box(AffineTransform{}, 0, 0, 3e38f, 3e38f, 2), (PixelRect{-2, -2, INT32_MAX, INT32_MAX}));
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// The clone owns its own dash list, so a later push to the original leaves the copy with two
// entries.
TEST(DrawState, DefaultsCopiesAndReplayStates) {
    const DrawState defaults = default_draw_state();
    EXPECT_EQ(defaults.font, "10px sans-serif");
    EXPECT_EQ(std::get<Color>(defaults.stroke_style), (Color{0, 0, 0, 1}));
    EXPECT_EQ(defaults.shadow_color, (Color{0, 0, 0, 0}));
    EXPECT_EQ(defaults.line_width, 1.0f);
    EXPECT_EQ(defaults.composite_operation, CompositeOperation::source_over);

    DrawState state = defaults;
    state.transform = AffineTransform{2, 0, 0, 2, 3, 4};
    state.clip_bounds = PixelRect{1, 1, 5, 5};
    state.line_dash = {1, 2};
    DrawState copy = clone_draw_state(state);
    state.line_dash.push_back(3);
    EXPECT_EQ(copy.line_dash.size(), 2u);

    // Replay puts the base after the saved matrix, so the translation (3, 4) becomes (-7, -16),
    // and it drops the clip bounds.
    const DrawState replay = draw_state_for_replay(copy, AffineTransform::translation(-10, -20));
    EXPECT_EQ(replay.transform, (AffineTransform{2, 0, 0, 2, -7, -16}));
    EXPECT_FALSE(replay.clip_bounds.has_value());
    EXPECT_EQ(replay.line_dash, copy.line_dash);
}

}  // namespace
}  // namespace qz
