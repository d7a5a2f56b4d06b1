// Input through the real player: scripted presses of QZ_PRESS, and real X
// events sent with xdotool to the player's window on an X server of the
// test's own. The game (tests/games/input_log.js) logs every key, button,
// click and wheel event that reaches the window, and the page size.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game_files.h"
#include "support/file_text.h"
#include "support/player_run.h"
#include "support/private_display.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::PlayerOptions;
using test::PlayerRun;

// The same string names the player's window through --title and is the whole-name pattern that
// xdotool search matches, so the two can only change together.
constexpr const char* title = "input-test-window";

// Runs input_log.js with the given QZ_SETTINGS text, titled for find_window, in a 320×200 window
// at the screen's origin; the X-event positions such as (60, 40) fall inside that window.
PlayerOptions input_game(const std::string& settings) {
    PlayerOptions options = test::options_for(test::game("input_log.js"), {{"QZ_SETTINGS", settings}});
    options.args.insert(options.args.end(), {std::string("--title=") + title, "--rect=0,0,320,200"});
    return options;
}

// The game's lines without the "[игра] " prefix, leaving out "ready".
std::vector<std::string> input_lines(const PlayerRun& run) {
    std::vector<std::string> lines = test::game_lines(run);
    // std::erase drops every "ready" line, so only the logged events are compared.
    std::erase(lines, std::string("ready"));
    return lines;
}

// With --sync, xdotool waits until a window with the exact title exists, and its match becomes %1
// for the commands that follow in the same xdotool call.
std::vector<std::string> find_window() { return {"search", "--sync", "--name", std::string("^") + title + "$"}; }

// Runs the player on its own X server; once the game is ready, xdotool
// focuses its window and moves the pointer to (60, 40) in it, then runs the
// given commands. They run without a window stack, so that keys and clicks
// are real device events (XTEST), not events sent to a window.
PlayerRun run_with_x_events(PlayerOptions options, const std::vector<std::string>& commands) {
    // The display lives until run_player returns, which is as long as the action below needs it.
    test::PrivateDisplay display;
    EXPECT_TRUE(display.ok()) << "Xvfb did not start";
    // When Xvfb fails, an empty PlayerRun comes back, and the caller's expectations then fail as
    // well.
    if (!display.ok()) return {};
    options.env["DISPLAY"] = display.name();
    // The action waits until the game has printed "ready", so the window exists and the game is
    // listening before any event is sent.
    options.action_after_output = "ready";
    // The lambda captures display and commands by reference; both outlive the run_player call
    // below.
    options.action = [&](int) {
        std::vector<std::string> focus = {"xdotool"};
        for (const std::string& word : find_window()) focus.push_back(word);
        // windowfocus and mousemove both act on %1, the window found by the search words added
        // just above in this same call.
        for (const char* word : {"windowfocus", "--sync", "%1", "mousemove", "--window", "%1", "60", "40"}) {
            focus.emplace_back(word);
        }
        // This is a second xdotool call with no search, so it has no %1; the given commands follow
        // a 0.2 s sleep.
        std::vector<std::string> send = {"xdotool", "sleep", "0.2"};
        send.insert(send.end(), commands.begin(), commands.end());
        // Focusing runs first. If it fails, the send call still runs, and both failures are
        // reported.
        EXPECT_EQ(display.run(focus), 0) << "xdotool could not find the window";
        EXPECT_EQ(display.run(send), 0) << "xdotool failed";
        return true;
    };
    return test::run_player(options);
}

TEST(InputRun, ScriptedPressesReachTheGameAtTheirTimes) {
    // Only W, Space and the first click appear in the expected list; "bad", the ranged
    // Click:1:1@1-2 and ArrowLeft@soon give no lines. A range such as 0.3-0.5 gives a keydown at
    // its start and a keyup at its end, and a single time gives both.
    PlayerOptions options = input_game(R"({"until":1.6})");
    options.env["QZ_PRESS"] = "KeyW@0.3-0.5,Space@0.7,bad,Click:100:50@1,Click:1:1@1-2,ArrowLeft@soon";
    const PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(input_lines(run), (std::vector<std::string>{
                                   R"(keydown KeyW "w" )",
                                   R"(keyup KeyW "w" )",
                                   R"(keydown Space " " )",
                                   R"(keyup Space " " )",
                                   "pointerdown 0 1 100 50 canvas#screen",
                                   "mousedown 0 1 100 50 canvas#screen",
                                   "pointerup 0 0 100 50 canvas#screen",
                                   "mouseup 0 0 100 50 canvas#screen",
                                   "click 0 0 100 50 canvas#screen",
                               }));
}

// game/key_codes.js, which the README gives to games whose engine reads
// keyCode, put at the top of a game: scripted presses then carry
// Chromium's keyCode and which (US layout, NumLock on).
TEST(InputRun, TheReadmesKeyCodeLinesGiveKeyEventsTheBrowsersKeyCodes) {
    struct Case {
        const char* code;
        int key_code;
    };
    // Each code is paired with the number expected in both keyCode and which; "Unidentified"
    // expects 0.
    const Case cases[] = {
        {"KeyA", 65},       {"KeyZ", 90},         {"Digit0", 48},       {"Digit9", 57},      {"Numpad5", 101},
        {"ArrowLeft", 37},  {"ArrowUp", 38},      {"ArrowRight", 39},   {"ArrowDown", 40},   {"Space", 32},
        {"Enter", 13},      {"NumpadEnter", 13},  {"Escape", 27},       {"Tab", 9},          {"Backspace", 8},
        {"ShiftLeft", 16},  {"ControlRight", 17}, {"AltLeft", 18},      {"MetaLeft", 91},    {"F1", 112},
        {"F12", 123},       {"Delete", 46},       {"Home", 36},         {"PageDown", 34},    {"Minus", 189},
        {"Slash", 191},     {"Quote", 222},       {"BracketLeft", 219}, {"NumpadAdd", 107},  {"Unidentified", 0},
    };
    test::TempDir dir;
    const std::string key_codes = test::file_text(test::source_dir() + "/game/key_codes.js");
    // This stops the test before it can run a game that lacks the key_codes.js prefix.
    ASSERT_FALSE(key_codes.empty());
    // The key_codes.js text is placed ahead of the logging game, so it runs first.
    const std::string game = dir.write("keys.js", key_codes + test::file_text(test::game("key_codes_log.js")));

    std::string presses;
    // The game logs these three lines itself before any scripted press.
    std::vector<std::string> expected = {"made with keyCode 13 13", "which written 13 7", "made without code undefined"};
    double at = 0.3;
    for (const Case& c : cases) {
        char item[64];
        std::snprintf(item, sizeof item, "%s%s@%.2f-%.2f", presses.empty() ? "" : ",", c.code, at, at + 0.05);
        presses += item;
        // After the 30 cases, at is about 3.3.
        at += 0.1;
        for (const char* type : {"keydown", "keyup"}) {
            expected.push_back(std::string(type) + " " + c.code + " " + std::to_string(c.key_code) + " " +
                               std::to_string(c.key_code));
        }
    }
    // With at at 3.3, static_cast<int>(at) + 1 is 4, so the click comes at 4 s, after the last
    // keyup.
    presses += ",Click:10:10@" + std::to_string(static_cast<int>(at) + 1);
    // A click carries no keyCode or which, so both print as undefined.
    expected.emplace_back("click undefined undefined");

    // until is static_cast<int>(at) + 2, which is 5, one second after the click.
    PlayerOptions options = test::options_for(game, {{"QZ_PRESS", presses},
                                                     {"QZ_SETTINGS", "{\"until\":" + std::to_string(static_cast<int>(at) + 2) + "}"}});
    options.args.emplace_back("--rect=0,0,320,200");
    const PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(input_lines(run), expected);
}

TEST(InputRun, RealKeysButtonsAndWheelGiveTheBrowsersEvents) {
    // X button 3 reaches the page as button 2 and gives no click line, while button 5 gives a
    // single wheel line with deltaY 40. Every position is the (60, 40) set by the focus step.
    const PlayerRun run = run_with_x_events(input_game("{}"), {
                                                                  "key", "a", "shift+a",  // Shift gives "A"
                                                                  "keydown", "b", "keydown", "b", "keyup", "b",
                                                                  "key", "ctrl+l",  // passed on
                                                                  "click", "3", "click", "1",
                                                                  "click", "5",          // one notch down
                                                                  "key", "ctrl+shift+l",  // the stop keys
                                                              });
    // The run must end through ctrl+shift+l rather than by timing out; only the keydowns of that
    // chord reach the game.
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(input_lines(run), (std::vector<std::string>{
                                   R"(keydown KeyA "a" )",
                                   R"(keyup KeyA "a" )",
                                   R"(keydown ShiftLeft "Shift" S)",
                                   R"(keydown KeyA "A" S)",
                                   R"(keyup ShiftLeft "Shift" )",
                                   R"(keyup KeyA "a" )",
                                   R"(keydown KeyB "b" )",  // the second press is a repeat
                                   R"(keyup KeyB "b" )",
                                   R"(keydown ControlLeft "Control" C)",
                                   R"(keydown KeyL "l" C)",
                                   R"(keyup ControlLeft "Control" )",
                                   R"(keyup KeyL "l" )",
                                   "pointerdown 2 2 60 40 canvas#screen",
                                   "mousedown 2 2 60 40 canvas#screen",
                                   "pointerup 2 0 60 40 canvas#screen",
                                   "mouseup 2 0 60 40 canvas#screen",
                                   "pointerdown 0 1 60 40 canvas#screen",
                                   "mousedown 0 1 60 40 canvas#screen",
                                   "pointerup 0 0 60 40 canvas#screen",
                                   "mouseup 0 0 60 40 canvas#screen",
                                   "click 0 0 60 40 canvas#screen",
                                   "wheel 0 40",
                                   R"(keydown ControlLeft "Control" C)",
                                   R"(keydown ShiftLeft "Shift" SC)",
                               }));
}

TEST(InputRun, ClicksGoToThePointerLockHolderUntilEscape) {
    // With lock set, the first click lands on div#panel. Escape reaches the game only as a keyup,
    // and the click after it lands on canvas#screen. super+q ends the run, and only its MetaLeft
    // keydown reaches the game.
    const PlayerRun run =
        run_with_x_events(input_game(R"({"lock":1})"), {"click", "1", "key", "Escape", "click", "1", "key", "super+q"});
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Locked, the cursor's moves are not the page's: the position stays 0, 0.
    EXPECT_EQ(input_lines(run), (std::vector<std::string>{
                                   "pointerdown 0 1 0 0 div#panel",
                                   "mousedown 0 1 0 0 div#panel",
                                   "pointerup 0 0 0 0 div#panel",
                                   "mouseup 0 0 0 0 div#panel",
                                   "click 0 0 0 0 div#panel",
                                   R"(keyup Escape "Escape" )",
                                   "pointerdown 0 1 0 0 canvas#screen",
                                   "mousedown 0 1 0 0 canvas#screen",
                                   "pointerup 0 0 0 0 canvas#screen",
                                   "mouseup 0 0 0 0 canvas#screen",
                                   "click 0 0 0 0 canvas#screen",
                                   R"(keydown MetaLeft "Super" M)",
                               }));
}

TEST(InputRun, ResizingTheWindowResizesThePageByTheNextFrame) {
    PlayerOptions options = input_game(R"({"resizeQuits":1})");
    // QZ_SIZES is set to an empty value for this run.
    options.env["QZ_SIZES"] = "";
    std::vector<std::string> commands = find_window();
    // The search words come first, so windowsize acts on the %1 window they find.
    for (const char* word : {"windowsize", "%1", "400", "300"}) commands.emplace_back(word);
    const PlayerRun run = run_with_x_events(options, commands);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The resize line shows 400 300 twice, and the next frame already sees 400 300.
    EXPECT_EQ(input_lines(run), (std::vector<std::string>{"resize 400 300 400 300", "frame sees 400 300"}));
    // The player's stderr has to report the new size; the separator in the message is the
    // multiplication sign "×", not the letter x.
    EXPECT_NE(run.err.find("Resized 400×300\n"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace qz
