#include <gtest/gtest.h>

#include "canvas/native_state.h"
#include "script/canvas_stats.h"

namespace qz {
namespace {

TEST(CanvasStats, WithoutCanvasActivityEveryFigureIsZero) {
    NativeState state;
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
    EXPECT_EQ(canvas_stats_text(state, 7.5, 1'234'567, 3),
              "по командам (мс всего): [(\"i\", 8.5), (\"h\", 7.5), (\"g\", 6.5), (\"f\", 5.5), (\"e\", 4.5), "
              "(\"d\", 3.5), (\"j\", 3.0), (\"c\", 2.5)]\n"
              "canvas: пачек 4, рисование 2.50 мс на пачку (разбор JSON 0.25), загрузка в видеокарту 2.50 мс на "
              "загрузку, 412 тыс. точек на загрузку\n");
}

}  // namespace
}  // namespace qz
