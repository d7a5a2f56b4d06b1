// A run that a DevTools client holds paused ends on the user's stop key
// and on the window's close, as it does on a stop signal or the host's
// QZEXIT: the pause lets the game go, the frame ends and the run ends as
// after closing the window (the store saved, exit code 0). A run waiting
// for a debugger ends on the window's close without running the game.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_files.h"
#include "support/devtools_client.h"
#include "support/file_text.h"
#include "support/player_run.h"
#include "support/private_display.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

constexpr const char* title = "paused-run-test";

TEST(PausedRun, AStopKeyOrTheWindowsCloseEndsARunHeldPaused) {
    for (const bool stop_key : {true, false}) {
        const char* how = stop_key ? "Shift+Control+L" : "the window's close";
        // The key goes to the focused window: on an X server of the test's own.
        test::PrivateDisplay display;
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        test::TempDir dir;
        const std::string path = dir.path() + "/paused.js";
        std::filesystem::copy_file(test::game("runs_until_stopped.js"), path);
        test::PlayerOptions options = test::options_for(path, {{"DISPLAY", display.name()}});
        options.args.insert(options.args.end(), {"--inspect=0", std::string("--title=") + title, "--rect=0,0,320,200"});
        test::PlayerProcess player(options);
        ASSERT_TRUE(player.started());
        ASSERT_TRUE(player.wait_for_output("[игра] running\n")) << player.err();

        test::DevToolsClient client(test::announced_inspector_port(player.out()));
        ASSERT_TRUE(client.connected()) << player.out();
        ASSERT_TRUE(client.send("Debugger.enable"));
        ASSERT_TRUE(client.send("Debugger.pause"));
        ASSERT_TRUE(client.wait_for("\"Debugger.paused\"")) << how;

        if (stop_key) {
            std::vector<std::string> press = {"xdotool", "search", "--sync", "--name", std::string("^") + title + "$"};
            for (const char* word : {"windowfocus", "--sync", "%1", "key", "shift+ctrl+l"}) press.emplace_back(word);
            ASSERT_EQ(display.run(press), 0) << "xdotool failed";
        } else {
            ASSERT_TRUE(test::close_window_titled(title, display.name()));
        }
        // The client stays attached.
        const test::PlayerRun run = player.finish();
        EXPECT_FALSE(run.timed_out) << how;
        EXPECT_EQ(run.exit_code, 0) << how << ": " << run.err;
        EXPECT_EQ(test::file_text(dir.path() + "/paused.store.json"), "{\"seen\":\"yes\"}") << how;
    }
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

TEST(PausedRun, TheWindowsCloseEndsAWaitForTheDebuggerWithoutTheGame) {
    test::TempDir dir;
    const std::string path = dir.path() + "/waits.js";
    std::filesystem::copy_file(test::game("runs_until_stopped.js"), path);
    const std::string waiting_title = "waits-for-debugger-test";
    test::PlayerOptions options = test::options_for(path);
    options.args.insert(options.args.end(), {"--inspect-wait=0", "--title=" + waiting_title, "--rect=0,0,320,200"});
    test::PlayerProcess player(options);
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(player.wait_for_output("/qzrt\n")) << player.err();
    ASSERT_TRUE(test::comes_to_hold([&] { return test::close_window_titled(waiting_title); }));
    const test::PlayerRun run = player.finish();
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(test::lines_of(run.out).size(), 1u) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/waits.store.json")) << "the game ran";
}

}  // namespace
}  // namespace qz
