/*
 * Checks what the canvas runner does around the raster, beyond the pixels themselves: how it
 * clamps sizes, when it keeps or resets the draw state, batch counters and timings, and dropping a
 * canvas. It also covers the native entry points, which convert loosely typed bridge arguments and
 * can print timings to stderr when an environment variable is set. The last group covers version
 * stamps, dirty rectangles and which rows a reader must copy, plus one real radial-gradient glow.
 * Tests that go through the natives reset the shared NATIVE_STATE first; the others build their
 * own NativeState.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "canvas/canvas_natives.h"
#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "canvas_pixels.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

TEST(CanvasRunner, SizesAreRaisedToOneAndCappedAt16384) {
    NativeState native;
    // A width of 0 is raised to 1, and a height of 20000 is capped at 16384.
    render_canvas(native, 3, 0, 20000, "[]");
    ASSERT_TRUE(native.canvas_table.contains(3));
    EXPECT_EQ(native.canvas_table.at(3).pixels.width, 1u);
    EXPECT_EQ(native.canvas_table.at(3).pixels.height, 16384u);
}

// A later batch at the same size keeps the fill, the transform and the saved-state stack. Changing
// only the width (301) resets the state to default_draw_state, empties the stack and reallocates
// the pixels.
TEST(CanvasRunner, ABatchOfTheSameSizeContinuesFromTheLastState) {
    NativeState native;
    render_canvas(native, 1, 300, 150, R"([["fs","red"],["tf",2,0,0,2,0,0],["sv"]])");
    render_canvas(native, 1, 300, 150, R"([["fr",0,0,1,1]])");
    const CanvasEntry& same = native.canvas_table.at(1);
    // The fill colour is stored with channels from 0 to 1, so red reads {1, 0, 0, 1}.
    EXPECT_EQ(std::get<Color>(same.state.fill_style), (Color{1, 0, 0, 1}));
    EXPECT_EQ(same.state.transform.sx, 2);
    EXPECT_EQ(same.saved_states.size(), 1u);

    render_canvas(native, 1, 301, 150, R"([["fr",0,0,1,1]])");
    const CanvasEntry& resized = native.canvas_table.at(1);
    EXPECT_EQ(resized.state, default_draw_state());
    EXPECT_TRUE(resized.saved_states.empty());
    EXPECT_EQ(resized.pixels.width, 301u);
}

// Once the canvas exists, an empty array, non-JSON text, a JSON object and an unknown op each
// leave the counters and the fill style unchanged.
TEST(CanvasRunner, AnEmptyOrUnreadableBatchForAnOldCanvasChangesNothing) {
    NativeState native;
    render_canvas(native, 1, 10, 10, R"([["fs","red"]])");
    const uint64_t batches = native.c2d_batches;
    const uint64_t timed = native.timed_batches;
    for (const char* text : {"[]", "not json", "{\"a\":1}", "[[\"bogus\"]]"}) {
        render_canvas(native, 1, 10, 10, text);
    }
    EXPECT_EQ(native.c2d_batches, batches);
    EXPECT_EQ(native.timed_batches, timed);
    EXPECT_EQ(std::get<Color>(native.canvas_table.at(1).state.fill_style), (Color{1, 0, 0, 1}));
}

TEST(CanvasRunner, BatchCountersAndParseTimeAdvance) {
    NativeState native;
    // Only the canvas's first batch counts when empty; later empty batches do not count.
    render_canvas(native, 1, 10, 10, "[]");  // a new canvas counts, even empty
    EXPECT_EQ(native.c2d_batches, 1u);
    render_canvas(native, 1, 10, 10, R"([["cr",0,0,10,10]])");
    render_canvas(native, 2, 10, 10, R"([["cr",0,0,10,10]])");
    EXPECT_EQ(native.c2d_batches, 3u);
    EXPECT_EQ(native.timed_batches, 3u);
    EXPECT_GE(native.json_ms, 0.0);
    // timed_ms covers at least the JSON parse time, and command_ms is keyed by op name.
    EXPECT_GE(native.timed_ms, native.json_ms);
    EXPECT_TRUE(native.command_ms.contains("cr"));
}

TEST(CanvasRunner, DroppingACanvasForgetsItsState) {
    NativeState native;
    render_canvas(native, 1, 10, 10, R"([["fs","red"]])");
    drop_canvas(native, 1);
    // Dropping an id that was never drawn has no effect on the table.
    drop_canvas(native, 99);
    EXPECT_FALSE(native.canvas_table.contains(1));
}

TEST(CanvasNatives, C2dConvertsItsArgumentsAndRunsTheBatch) {
    NATIVE_STATE.reset();
    // The id 7.9 is used as 7, the string "40" as a width of 40, and the height −3 is raised to 1.
    const BridgeValue args[] = {7.9, std::string("40"), -3.0, std::string(R"([["lw",4]])")};
    canvas_c2d_native(NativeArgs(args));
    ASSERT_TRUE(NATIVE_STATE);
    const CanvasEntry& drawing = NATIVE_STATE->canvas_table.at(7);
    EXPECT_EQ(drawing.pixels.width, 40u);
    EXPECT_EQ(drawing.pixels.height, 1u);
    EXPECT_EQ(drawing.state.line_width, 4);

    const BridgeValue drop[] = {7.0};
    canvas_drop_native(NativeArgs(drop));
    EXPECT_FALSE(NATIVE_STATE->canvas_table.contains(7));

    const BridgeValue missing[] = {1.0};
    canvas_c2d_native(NativeArgs(missing));  // the batch text reads as "null"
    EXPECT_TRUE(NATIVE_STATE->canvas_table.contains(1));
}

TEST(CanvasNatives, ASlowBatchPrintsItsTimeWhenAsked) {
    NATIVE_STATE.reset();
    std::string batch = "[";
    // 400000 save/restore pairs make the batch large enough to be slow. It is about 7 MB of text,
    // so the size is reported in KB as batch.size()/1024 with integer division.
    for (int i = 0; i < 400000; ++i) batch += i ? ",[\"sv\"],[\"rs\"]" : "[\"sv\"],[\"rs\"]";
    batch += "]";
    const BridgeValue args[] = {5.0, 64.0, 32.0, batch};
    testing::internal::CaptureStderr();
    {
        // QZ_CVTIME only has to be set, even to an empty value, and only while this scope lasts.
        // The second call below runs after it is unset and prints nothing.
        const test::ScopedEnv timing("QZ_CVTIME", "");
        canvas_c2d_native(NativeArgs(args));
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.rfind("холст 5 64×32: ", 0), 0u) << printed;
    EXPECT_NE(printed.find(" мс, команд " + std::to_string(batch.size() / 1024) + " КБ\n"), std::string::npos)
        << printed;

    testing::internal::CaptureStderr();
    canvas_c2d_native(NativeArgs(args));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Every drawn batch takes the next stamp from one counter shared by all canvases. The first batch
// gives canvas 1 version 2, canvas 2 takes 3, and canvas 1's next batch takes 4. A later empty
// batch takes no stamp.
TEST(CanvasRunner, EveryDrawnBatchTakesANewVersionAndMarksTheCanvasDirty) {
    NativeState native;
    render_canvas(native, 1, 30, 20, "[]");
    CanvasEntry* entry = &native.canvas_table.at(1);
    EXPECT_EQ(entry->version, 2u);  // a new canvas is drawn, even empty
    EXPECT_EQ(entry->dirty, (PixelRect{0, 0, 30, 20}));
    // take_dirty records the current version as dirty_since.
    take_dirty(*entry);
    EXPECT_EQ(entry->dirty_since, 2u);
    render_canvas(native, 2, 5, 5, R"([["fr",0,0,1,1]])");
    render_canvas(native, 1, 30, 20, R"([["fr",0,0,1,1]])");
    entry = &native.canvas_table.at(1);
    EXPECT_EQ(entry->version, 4u);  // stamps come from one counter
    EXPECT_EQ(entry->dirty, (PixelRect{0, 0, 30, 20}));
    render_canvas(native, 1, 30, 20, "[]");
    EXPECT_EQ(native.canvas_table.at(1).version, 4u);
}

// A reader passes the version it last copied. At dirty_since (3) it copies only the dirty rows,
// 2–6. An older version (1), or none, means it missed a take and must copy all 10 rows. Dirty rows
// beyond the canvas are clamped to 0–10.
TEST(CanvasRunner, AReaderThatMissedATakeCopiesEveryRow) {
    CanvasEntry entry = make_canvas_entry(4, 10);
    entry.version = 5;
    entry.dirty = PixelRect{0, 2, 4, 6};
    entry.dirty_since = 3;
    EXPECT_EQ(rows_to_copy(entry, 3)->y0, 2);  // took the last one: the dirty rows
    EXPECT_EQ(rows_to_copy(entry, 3)->y1, 6);
    EXPECT_EQ(rows_to_copy(entry, 1)->y0, 0);  // missed one: everything
    EXPECT_EQ(rows_to_copy(entry, 1)->y1, 10);
    EXPECT_EQ(rows_to_copy(entry, std::nullopt)->y1, 10);
    entry.dirty = PixelRect{-5, -3, 9, 400};
    EXPECT_EQ(rows_to_copy(entry, 3)->y0, 0);  // clamped to the canvas
    EXPECT_EQ(rows_to_copy(entry, 3)->y1, 10);
}

TEST(CanvasRunner, TheDefaultGamesGlowIsARoundGlow) {
    // The lamp glow of game/three_bench.js: a radial gradient over 64 × 64.
    NativeState native;
    render_canvas(native, 1, 64, 64,
                  R"j([["fs",{"g":"r","x0":32,"y0":32,"r0":0,"x1":32,"y1":32,"r1":32,"stops":[[0,"rgba(255,255,255,1)"],[0.4,"rgba(255,220,160,0.6)"],[1,"rgba(255,180,80,0)"]]}],["fr",0,0,64,64]])j");
    // The centre stop is opaque white, so alpha there is near 255. The corners lie about 45 pixels
    // out, past r1 = 32, where the last stop's alpha is 0.
    EXPECT_GE(test::pixel_at(native, 1, 32, 32)[3], 245);
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{63u, 0u}, std::pair{0u, 63u}, std::pair{63u, 63u}})
        EXPECT_EQ(test::pixel_at(native, 1, x, y)[3], 0) << x << "," << y;
    // The same alpha at the same distance in every direction (pixel centres
    // 20.5 pixels from the middle).
    const int across = test::pixel_at(native, 1, 52, 31)[3];
    // Each of these probes is the same distance from the centre, so its alpha must be within 6 of
    // the reading at (52, 31).
    EXPECT_GT(across, 20);
    for (const auto& [x, y] : {std::pair{11u, 31u}, std::pair{31u, 11u}, std::pair{31u, 52u}, std::pair{46u, 46u},
                               std::pair{17u, 17u}})
        EXPECT_NEAR(test::pixel_at(native, 1, x, y)[3], across, 6) << x << "," << y;
}

}  // namespace
}  // namespace qz
