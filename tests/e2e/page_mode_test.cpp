// An HTML page run in page mode by the real player: its style blocks become
// rules, its inline and src scripts (src in double or single quotes or
// unquoted, with a query or fragment) build and query a styled interface, and
// a table of malformed markup, style text and selectors throws nothing
// into the game.

#include <gtest/gtest.h>

#include "support/paths.h"
#include "support/player_run.h"

namespace qz {
namespace {

TEST(PageMode, StyleAndScriptBlocksGiveTheStyledElementsTheirValues) {
    test::PlayerOptions options;
    // src scripts load from the library folder: here tests/games.
    options.args = {test::source_dir() + "/tests/games/page/styled.html", "--lib=" + test::source_dir() + "/tests/games"};
    const test::PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "[игра] malformed: 110 cases, 0 exceptions; deep markup: 5000 divs, found\n"
              "[игра] counted run 1\n"
              "[игра] counted run 2\n"
              "[игра] panel: rgb(10, 20, 30) | 20px | 4px 8px | 300px\n"
              "[игра] title: bold | Счёт — 10_очков\n"
              "[игра] hint: rgb(0, 128, 0) | Жми пробел & «вперёд» | true\n"
              "[игра] score: url(\"data:image/png;base64,iVBORw0KGgo=\") | calc(100% - 20px) | 0 auto | 10px\n"
              "[игра] button: rgb(200, 0, 0) | font-size:18px\n"
              "[игра] panel box: 300x120\n"
              "[игра] late rule: 2px | bold\n"
              "[игра] frame ran\n");
}

}  // namespace
}  // namespace qz
