#pragma once
// Timed key presses and clicks for automated runs (QZ_PRESS): items
// "NAME@TIMES" separated by commas; a key name such as KeyW, Space or
// ArrowLeft pressed at T0 and released at T1 ("1-2", or "1" for 1 to 1.15),
// or "Click:X:Y" at one time. Times are seconds of the frame time.

#include <string>
#include <string_view>
#include <vector>

#include "shell/input_events.h"

namespace qz {

struct ScriptedPress {
    bool click = false;
    std::string code;  // keys
    std::string key;
    double x = 0;  // clicks, CSS pixels
    double y = 0;
    double down_at = 0;  // a click's time
    double up_at = 0;
};

// Items without an at sign are left out; unparsable numbers count as 0.
std::vector<ScriptedPress> parse_scripted_presses(std::string_view text);

// The __input calls of the presses whose times fall into the frame that
// covers (t - dt, t], in item order.
std::vector<InputCall> scripted_presses_in_frame(const std::vector<ScriptedPress>& presses, double t, double dt);

}  // namespace qz
