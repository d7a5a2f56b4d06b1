// game/browser_gaps.js, which the README gives to games whose engine meets
// the gaps it fills (Excalibur, melonJS, Kontra), put at the top of a
// stand-in game (tests/games/browser_gaps_log.js) that does what those
// engines do. The expected lines are what Chromium gives for the same
// reads and events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_files.h"
#include "support/file_text.h"
#include "support/player_run.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

TEST(BrowserGaps, TheReadmesLinesGiveEnginesWhatTheyReadInABrowser) {
    test::TempDir dir;
    // The script given in the README is read from the game folder, not from a copy, so a change to
    // it is tested as shipped.
    const std::string gaps = test::file_text(test::source_dir() + "/game/browser_gaps.js");
    // Stops the test here if nothing was read, rather than running the bare game.
    ASSERT_FALSE(gaps.empty());
    // The gaps script is joined in front of the game in one file, so it runs before anything the
    // game does.
    const std::string game = dir.write("gaps.js", gaps + test::file_text(test::game("browser_gaps_log.js")));

    // The click and the key press produce the pointer, mouse, click and key lines at the end of
    // the expected list, and until 1 ends the run.
    test::PlayerOptions options = test::options_for(game, {{"QZ_PRESS", "Click:10:10@0.3,KeyA@0.5"},
                                                           {"QZ_SETTINGS", R"({"until":1})"}});
    // Fixes the window at 320 by 200 for the text and fill reads.
    options.args.emplace_back("--rect=0,0,320,200");
    const test::PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Order matters: the events come after the start-up reads and timers, in the order Chromium
    // fires them.
    EXPECT_EQ(test::game_lines(run), (std::vector<std::string>{
                                   "window true false function 0 0",
                                   "made touchstart TouchEvent",
                                   "made wheel MouseEvent WheelEvent",
                                   "text whole inked",
                                   "text on top cut rows 0",
                                   "text on middle cut rows 0",
                                   "text on alphabetic cut rows 0",
                                   "text on bottom cut rows 0",
                                   "globalAlpha undefined=0.25 NaN=0.25 abc=0.25 0.5=0.5 null=0 2=0.25 -1=0.25 "
                                   "Infinity=0.25 true=1 =0",
                                   "fill after undefined alpha 255",
                                   "transform none none translate(1px, 2px) none",
                                   "dataset string true string string true false",
                                   "timeout a 2",
                                   "interval b",
                                   "pointerdown MouseEvent PointerEvent",
                                   "mousedown MouseEvent",
                                   "pointerup MouseEvent PointerEvent",
                                   "mouseup MouseEvent",
                                   "click MouseEvent PointerEvent",
                                   "keydown KeyboardEvent",
                                   "keyup KeyboardEvent",
                               }));
}

}  // namespace
}  // namespace qz
