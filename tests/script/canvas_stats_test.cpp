/*
 * Checks the text canvas_stats_text builds from a NativeState and three passed figures. It lists
 * the eight slowest commands by total milliseconds, then drawing and JSON averages per timed
 * batch, then upload time and thousands of points per upload, then up to six per-canvas lines,
 * largest first.
 */
#include <gtest/gtest.h>

#include "canvas/native_state.h"
#include "script/canvas_stats.h"

namespace qz {
namespace {

TEST(CanvasStats, WithoutCanvasActivityEveryFigureIsZero) {
    NativeState state;
    // With zero batches and zero uploads, the averages print as 0.00 rather than the result of
    // dividing by zero.
    EXPECT_EQ(canvas_stats_text(state, 0, 0, 0),
              "по командам (мс всего): []\n"
              "canvas: пачек 0, рисование 0.00 мс на пачку (разбор JSON 0.00), загрузка в видеокарту 0.00 мс на "
              "загрузку, 0 тыс. точек на загрузку\n");
}

TEST(CanvasStats, TheEightSlowestCommandsAndTheAveragesPerBatchAndUpload) {
    NativeState state;
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (int i = 0; i < 10; ++i) state.command_ms[names[i]] = i + 0.5;
    state.command_ms["j"] = 3;  // a whole number still shows a fraction
    state.timed_batches = 4;
    state.timed_ms = 10;
    state.json_ms = 1;
    // Worked through: 10 ms over 4 batches is 2.50, and 1 ms of JSON is 0.25. Then 7.5 ms over 3
    // uploads is 2.50, and 1,234,567 points over 3 uploads is about 411,522, shown as 412
    // thousand.
    EXPECT_EQ(canvas_stats_text(state, 7.5, 1'234'567, 3),
              "по командам (мс всего): [(\"i\", 8.5), (\"h\", 7.5), (\"g\", 6.5), (\"f\", 5.5), (\"e\", 4.5), "
              "(\"d\", 3.5), (\"j\", 3.0), (\"c\", 2.5)]\n"
              "canvas: пачек 4, рисование 2.50 мс на пачку (разбор JSON 0.25), загрузка в видеокарту 2.50 мс на "
              "загрузку, 412 тыс. точек на загрузку\n");
}

TEST(CanvasStats, TheSixCanvasesThatTookLongestFollowLargestFirst) {
    NativeState state;
    // Canvas id takes id × 1.5 ms, id batches and id / 2 partial batches in integer division.
    // Among the nine entries, canvas 3 at 64×64 leads and ids 1 to 3 at their first size fall
    // outside the six.
    for (uint32_t id = 1; id <= 8; ++id) state.canvas_stats[CanvasStatsKey{id, 100 * id, 50}] = {id * 1.5, id, id / 2};
    state.canvas_stats[CanvasStatsKey{3, 64, 64}] = {100, 40, 0};  // the same canvas at another size
    const std::string text = canvas_stats_text(state, 0, 0, 0);
    const std::string canvases = text.substr(text.find("холст"));
    EXPECT_EQ(canvases,
              "холст 3 64×64: 100 мс за 40 пачек (2.50 мс на пачку, частично 0)\n"
              "холст 8 800×50: 12 мс за 8 пачек (1.50 мс на пачку, частично 4)\n"
              "холст 7 700×50: 10 мс за 7 пачек (1.50 мс на пачку, частично 3)\n"
              "холст 6 600×50: 9 мс за 6 пачек (1.50 мс на пачку, частично 3)\n"
              "холст 5 500×50: 8 мс за 5 пачек (1.50 мс на пачку, частично 2)\n"
              "холст 4 400×50: 6 мс за 4 пачек (1.50 мс на пачку, частично 2)\n");
}

}  // namespace
}  // namespace qz
