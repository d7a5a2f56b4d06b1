// QZ_PRESS lists: which __input calls fire in which frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/scripted_presses.h"

namespace qz {
namespace {

std::vector<std::string> calls_in_frame(const char* list, double t, double dt) {
    std::vector<std::string> lines;
    for (const InputCall& call : scripted_presses_in_frame(parse_scripted_presses(list), t, dt)) {
        EXPECT_EQ(call.count, 7);
        lines.push_back(call.type + "," + call.code + "," + call.key + "," + std::to_string(int(call.x)) + "," +
                        std::to_string(int(call.y)) + "," + std::to_string(int(call.buttons)));
    }
    return lines;
}

TEST(ScriptedPresses, FireInTheFrameWhoseWindowHoldsTheirTime) {
    struct Case {
        const char* list;
        double t;
        double dt;
        std::vector<std::string> calls;
    };
    const char* keys = "KeyW@1-2,Space@3";
    const Case cases[] = {
        {keys, 0.99, 0.02, {}},
        {keys, 1.0, 0.02, {"keydown,KeyW,w,0,0,0"}},
        {keys, 1.01, 0.01, {}},
        {keys, 2.01, 0.05, {"keyup,KeyW,w,0,0,0"}},
        {keys, 3.0, 0.1, {"keydown,Space, ,0,0,0"}},
        {keys, 3.16, 0.02, {"keyup,Space, ,0,0,0"}},
        // One long frame holds both ends of the press, in order.
        {keys, 2.5, 2.0, {"keydown,KeyW,w,0,0,0", "keyup,KeyW,w,0,0,0"}},
        {"ArrowLeft@0.5", 0.5, 0.1, {"keydown,ArrowLeft,ArrowLeft,0,0,0"}},
        {"Click:100:200@1.5",
         1.51,
         0.02,
         {"pointerdown,,,100,200,1", "mousedown,,,100,200,1", "pointerup,,,100,200,0", "mouseup,,,100,200,0",
          "click,,,100,200,0"}},
        {"Click:7@1", 1, 0.1, {"pointerdown,,,0,0,1", "mousedown,,,0,0,1", "pointerup,,,0,0,0", "mouseup,,,0,0,0",
                               "click,,,0,0,0"}},
        {"Click:x:9@1", 1, 0.1, {"pointerdown,,,0,9,1", "mousedown,,,0,9,1", "pointerup,,,0,9,0", "mouseup,,,0,9,0",
                                 "click,,,0,9,0"}},
        // A time of 0 never falls into a frame: the first frame starts just after it.
        {"KeyA@0", 0.01, 0.01, {}},
        {"Click:1:1@1-2", 1, 0.5, {}},
        // An unparsable time fires neither end of the press.
        {"ArrowLeft@soon", 0.15, 0.15, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(calls_in_frame(c.list, c.t, c.dt), c.calls) << c.list << " at " << c.t;
}

TEST(ScriptedPresses, BadItemsAreSkippedOneByOne) {
    // No at sign, unparsable times, an empty item: each is left out or never
    // fires, and the good items around them still do.
    const char* list = "KeyA,KeyB@soon,,KeyC@1,@1,KeyD@x-0.95,Key@1";
    EXPECT_EQ(calls_in_frame(list, 1.0, 0.1), (std::vector<std::string>{"keydown,KeyC,c,0,0,0", "keydown,,,0,0,0",
                                                                          "keyup,KeyD,d,0,0,0", "keydown,Key,,0,0,0"}));
    const std::vector<ScriptedPress> presses = parse_scripted_presses(list);
    ASSERT_EQ(presses.size(), 5u);
    EXPECT_EQ(presses[0].code, "KeyB");
    EXPECT_EQ(presses[0].down_at, 0);
    EXPECT_EQ(presses[0].up_at, 0) << "no release of a press that never went down";
    EXPECT_EQ(presses[2].code, "");
    EXPECT_EQ(presses[3].down_at, 0);
    EXPECT_EQ(presses[3].up_at, 0.95);
    EXPECT_EQ(presses[4].key, "");
}

}  // namespace
}  // namespace qz
