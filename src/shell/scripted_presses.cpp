/*
 * Turns a QZ_PRESS text into timed key presses and clicks once, then on each frame picks out those
 * whose down or up time falls in that frame and turns them into input calls. The parse keeps item
 * order, and the per-frame pass walks the whole list every time, so a press fires in whichever
 * frame covers its time.
 */
#include "shell/scripted_presses.h"

#include <algorithm>
#include <cctype>

#include "shell/command_line.h"

namespace qz {
namespace {

// A key press lasts 0.15 s unless its item gives the release time.
constexpr double default_hold = 0.15;

// parse_number gives an optional, so any text it refuses becomes 0 here.
double number_or_zero(std::string_view text) { return parse_number(text).value_or(0); }

// Space types a blank; KeyW gives w; other names are their own key.
std::string key_of_name(std::string_view name) {
    // "Space" gives " ", "KeyW" gives "w", and "ArrowLeft" stays "ArrowLeft".
    if (name == "Space") return std::string(1, ' ');
    if (!name.starts_with("Key")) return std::string(name);
    std::string key(name.substr(3));
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

ScriptedPress key_press(std::string_view name, std::string_view times) {
    ScriptedPress press;
    press.code = std::string(name);
    press.key = key_of_name(name);
    // "1-2" gives down at 1 and up at 2, and "1" gives down at 1 and up at 1.15.
    if (const size_t hyphen = times.find('-'); hyphen != std::string_view::npos) {
        press.down_at = number_or_zero(times.substr(0, hyphen));
        press.up_at = number_or_zero(times.substr(hyphen + 1));
    } else if (auto down_at = parse_number(times)) {
        press.down_at = *down_at;
        press.up_at = *down_at + default_hold;
    }
    // An unparsable single time leaves both at 0, so the press never fires.
    return press;
}

ScriptedPress click_press(std::string_view position, std::string_view times) {
    ScriptedPress press;
    press.click = true;
    // "Click:10:20@3" leaves "10:20" here, so x is 10 and y is 20; a position without a colon
    // keeps both at 0.
    if (const size_t colon = position.find(':'); colon != std::string_view::npos) {
        press.x = number_or_zero(position.substr(0, colon));
        press.y = number_or_zero(position.substr(colon + 1));
    }
    // A range does not parse as one number, so such a click never fires.
    press.down_at = number_or_zero(times);
    return press;
}

}  // namespace

std::vector<ScriptedPress> parse_scripted_presses(std::string_view text) {
    constexpr std::string_view click_prefix = "Click:";
    std::vector<ScriptedPress> presses;
    size_t start = 0;
    // The test is <= so that text ending in a comma still visits its empty last item. An empty
    // text yields one empty item, which has no at sign and is skipped.
    while (start <= text.size()) {
        // find gives npos after the last comma, and the min turns it into the text's end, so start
        // then passes the end and the loop stops.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        start = comma + 1;
        const size_t at = item.find('@');
        if (at == std::string_view::npos) continue;
        const std::string_view name = item.substr(0, at), times = item.substr(at + 1);
        presses.push_back(name.starts_with(click_prefix) ? click_press(name.substr(click_prefix.size()), times)
                                                         : key_press(name, times));
    }
    return presses;
}

std::vector<InputCall> scripted_presses_in_frame(const std::vector<ScriptedPress>& presses, double t, double dt) {
    // The interval is open below and closed above, so a time that lies exactly on a frame boundary
    // falls in one frame only.
    const auto in_frame = [&](double time) { return t - dt < time && time <= t; };
    std::vector<InputCall> calls;
    for (const ScriptedPress& press : presses) {
        if (press.click) {
            if (!in_frame(press.down_at)) continue;
            // A click sends all five events in the same frame, so it is never held down between
            // frames.
            for (const char* type : {"pointerdown", "mousedown"}) {
                calls.push_back(pointer_input(type, press.x, press.y, 0, 1));
            }
            for (const char* type : {"pointerup", "mouseup", "click"}) {
                calls.push_back(pointer_input(type, press.x, press.y, 0, 0));
            }
            continue;
        }
        // Scripted keys carry no modifiers.
        if (in_frame(press.down_at)) calls.push_back(key_input("keydown", press.code, press.key, 0));
        if (in_frame(press.up_at)) calls.push_back(key_input("keyup", press.code, press.key, 0));
    }
    return calls;
}

}  // namespace qz
