// An HTML menu page in page mode, over a three.js scene, run by the real
// player: scripted clicks reach the buttons laid out by the page's CSS,
// and QZ_DOMDUMP logs the laid-out box tree.

#include <gtest/gtest.h>

#include <string>

#include "game_files.h"

namespace qz {
namespace {

test::PlayerOptions menu_page() {
    test::PlayerOptions options = test::options_for(test::game("page/menu.html"));
    options.args.push_back("--rect=0,0,800,600");
    return options;
}

TEST(PageMenu, AClickOnAButtonRunsItsHandler) {
    test::PlayerOptions options = menu_page();
    // The panel is centred: Play at (280, 246, 240, 48), Quit 60 below. A
    // click beside the panel reaches no button.
    options.env = {{"QZ_PRESS", "Click:100:270@2,Click:400:270@2.3,Click:400:330@2.6"}};
    const test::PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out,
              "[игра] play clicked at 400,270\n"
              "[игра] quit clicked\n");
}

// The page changes in ten frames; only the first six paints are logged. The
// quit click comes late enough for the ten frames on a loaded machine.
TEST(PageMenu, DomDumpLogsTheBoxTreeOfTheFirstSixPaints) {
    test::PlayerOptions options = menu_page();
    options.env = {{"QZ_PRESS", "Click:400:330@6"}, {"QZ_DOMDUMP", "1"}, {"QZ_SETTINGS", "{\"repaints\":10}"}};
    const test::PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string tree =
        "[игра] DIV flex [0,0,800,600]  | \n"
        "[игра]   DIV flex [256,222,288,156]  | \n"
        "[игра]     BUTTON inline-block [280,246,240,48]  | \n"
        "[игра]     BUTTON inline-block [280,306,240,48]  | \n";
    int dumps = 0;
    for (size_t at = run.out.find(tree); at != std::string::npos; at = run.out.find(tree, at + 1)) ++dumps;
    EXPECT_EQ(dumps, 6) << run.out;
    EXPECT_EQ(test::lines_of(run.out).size(), 6 * 4 + 1u) << run.out;
    EXPECT_TRUE(run.out.ends_with("[игра] quit clicked\n")) << run.out;
}

}  // namespace
}  // namespace qz
