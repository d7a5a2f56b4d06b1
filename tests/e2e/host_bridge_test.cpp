// The player driven over its standard streams, as a host application
// drives it: control lines, messages to the game, and the end of input.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game_files.h"
#include "support/file_text.h"
#include "support/player_run.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::file_text;
using test::PlayerOptions;
using test::PlayerProcess;
using test::PlayerRun;

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The game copied into a fresh folder, so that its store file is the test's own.
struct BridgeGame {
    test::TempDir dir;
    std::string path = dir.path() + "/host_messages.js";
    BridgeGame() { std::filesystem::copy_file(test::game("host_messages.js"), path); }
    std::string store() const { return file_text(dir.path() + "/host_messages.store.json"); }

    PlayerOptions options(const std::string& title) const {
        PlayerOptions options = test::options_for(path);
        options.args.insert(options.args.end(), {"--bridge", "--title=" + title, "--rect=0,0,200,150"});
        return options;
    }
};

// Waits until the X server shows the window in the wanted state (or the
// run has hung).
template <typename Wanted>
test::WindowState wait_for_window(const std::string& title, Wanted wanted) {
    test::WindowState state;
    test::comes_to_hold([&] {
        state = test::window_titled(title);
        return state.found && wanted(state);
    });
    return state;
}

TEST(HostBridge, ControlLinesAndMessagesAsAHostSendsThem) {
    const std::string title = "host-bridge-test";
    BridgeGame game;
    PlayerProcess player(game.options(title));
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(player.wait_for_output("QZLOADED\n")) << player.err();
    EXPECT_EQ(player.out().find("QZLOADED\n"), 0u);

    // Messages and control lines; only the last message marks their end.
    const struct {
        std::string line;
        const char* seen;  // what the game logs, or nothing
    } lines[] = {
        {"{\"n\":1}\r\n", "[игра] message {\"n\":1}\n"},
        {"QZFS 1\n", nullptr},
        {"QZHIDE\n", nullptr},   // no blank: a message, which is no JSON
        {"QZEXIT \n", nullptr},  // a trailing blank: a message too
        {"{\"text\":\"a\xff\xc3 b\"}\n", "[игра] message {\"text\":\"a\xEF\xBF\xBD\xEF\xBF\xBD b\"}\n"},
        {"{\"big\":\"" + std::string(2 << 20, 'x') + "\"}\n", nullptr},
        {"QZRECT 40, 50, 320, 240\n", nullptr},
        {"QZRECT 1,2,3\n", nullptr},
        {"QZRECT 1,2,inf,4\n", nullptr},
        {"QZRECT nan,2,3,4\n", nullptr},
        {"QZTOP 0\n", nullptr},
        {"QZTOP  1 \n", nullptr},
        {"{\"n\":2}\n", "[игра] message {\"n\":2}\n"},
    };
    std::string all;
    for (const auto& entry : lines) all += entry.line;
    ASSERT_TRUE(player.send(all));
    ASSERT_TRUE(player.wait_for_output("{\"n\":2}")) << player.err();
    for (const auto& entry : lines) {
        if (entry.seen) {
            EXPECT_EQ(count_of(player.out(), entry.seen), 1u) << entry.seen << player.out();
        }
    }
    EXPECT_EQ(count_of(player.out(), "[игра] error: мост: SyntaxError"), 2u) << player.out();
    EXPECT_EQ(player.out().find("big"), std::string::npos);
    EXPECT_EQ(count_of(player.err(), "мост: строка длиннее 1 МБ пропущена\n"), 1u) << player.err();

    // Only the well-formed rectangle moved the window.
    test::WindowState window =
        wait_for_window(title, [](const test::WindowState& s) { return s.width == 320 && s.height == 240; });
    EXPECT_EQ(window.width, 320u);
    EXPECT_EQ(window.height, 240u);
    EXPECT_EQ(window.x, 40);
    EXPECT_EQ(window.y, 50);

    // Hidden with blanks around the 1, shown by any other value; messages
    // still reach the game meanwhile.
    ASSERT_TRUE(player.send("QZHIDE  1 \n{\"n\":3}\n"));
    ASSERT_TRUE(player.wait_for_output("{\"n\":3}"));
    EXPECT_FALSE(wait_for_window(title, [](const test::WindowState& s) { return !s.mapped; }).mapped);
    ASSERT_TRUE(player.send("QZHIDE x\n{\"n\":4}\n"));
    ASSERT_TRUE(player.wait_for_output("{\"n\":4}"));
    EXPECT_TRUE(wait_for_window(title, [](const test::WindowState& s) { return s.mapped; }).mapped);

    // A burst far faster than frames arrives whole and in order.
    std::string burst;
    for (int i = 0; i < 10000; ++i) burst += "{\"burst\":" + std::to_string(i) + "}\n";
    ASSERT_TRUE(player.send(burst));
    ASSERT_TRUE(player.wait_for_output("[игра] burst 10000 in order\n")) << player.out().substr(0, 2000);

    // QZEXIT with a CR LF ending ends the run; what follows is not handled.
    ASSERT_TRUE(player.send("QZEXIT\r\n{\"n\":5}\n"));
    PlayerRun run = player.finish();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find("{\"n\":5}"), std::string::npos);
    EXPECT_EQ(game.store(), R"({"seen":"1,2,3,4"})");
}

TEST(HostBridge, TheFrameThatMovesTheWindowIsDrawnAtItsNewSize) {
    PlayerOptions options = test::options_for(test::game("size_on_message.js"));
    options.args.insert(options.args.end(), {"--bridge", "--rect=0,0,200,150"});
    PlayerProcess player(options);
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(player.wait_for_output("[игра] ready\n")) << player.err();
    // Both lines come in one write, so one frame takes them.
    ASSERT_TRUE(player.send("QZRECT 0,0,320,240\n{\"m\":1}\n"));
    ASSERT_TRUE(player.wait_for_output("[игра] size ")) << player.err();
    ASSERT_TRUE(player.send("QZEXIT\n"));
    const PlayerRun run = player.finish();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "QZLOADED\n[игра] ready\n[игра] size 320x240\n");
}

TEST(HostBridge, ALineAfterAWindowRectangleSeesItsSize) {
    const std::string title = "host-bridge-sizes-test";
    PlayerOptions options = test::options_for(test::game("size_seen_by_messages.js"));
    options.args.insert(options.args.end(), {"--bridge", "--title=" + title, "--rect=0,0,320,200"});
    PlayerProcess player(options);
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(player.wait_for_output("[игра] ready\n")) << player.err();
    // Rectangles between messages, as one frame takes them: each message
    // sees the size of the rectangle before it; the window takes the last.
    ASSERT_TRUE(player.send("QZRECT 0,0,500,300\n{\"a\":1}\nQZRECT 10,20,400,250\n{\"a\":2}\n"));
    ASSERT_TRUE(player.wait_for_output("{\"a\":2}")) << player.err();
    const test::WindowState window =
        wait_for_window(title, [](const test::WindowState& s) { return s.width == 400 && s.height == 250; });
    EXPECT_EQ(window.x, 10);
    EXPECT_EQ(window.y, 20);
    ASSERT_TRUE(player.send("{\"a\":3}\nQZEXIT\n"));
    const PlayerRun run = player.finish();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out,
              "QZLOADED\n[игра] ready\n"
              "[игра] resize 500x300\n"
              "[игра] message {\"a\":1} sees 500x300\n"
              "[игра] resize 400x250\n"
              "[игра] message {\"a\":2} sees 400x250\n"
              "[игра] message {\"a\":3} sees 400x250\n");
}

TEST(HostBridge, ClosingStandardInputEndsTheRunAfterTheStoreIsFlushed) {
    BridgeGame game;
    PlayerProcess player(game.options("host-bridge-close-test"));
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(player.send("{\"n\":7}"));  // a last line without a line feed counts too
    player.close_input();
    PlayerRun run = player.finish();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "QZLOADED\n[игра] message {\"n\":7}\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(game.store(), R"({"seen":"7"})");
}

TEST(HostBridge, ABrokenStandardOutputDoesNotStopThePlayer) {
    BridgeGame game;
    PlayerProcess player(game.options("host-bridge-broken-output-test"));
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(player.wait_for_output("QZLOADED\n"));
    player.close_output();
    ASSERT_TRUE(player.send("{\"n\":8}\n{\"n\":9}\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(player.send("QZEXIT\n"));
    PlayerRun run = player.finish();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(game.store(), R"({"seen":"8,9"})");
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// A host that no longer reads standard output holds the game once the pipe
// is full (its frames stop); the end of its input or its QZEXIT still ends
// the run as always, the store saved, also when it has sent more lines than
// wait for the game.
TEST(HostBridge, AHostThatStopsReadingStandardOutputCanStillEndTheRun) {
    std::string flood;
    for (int i = 0; i < 5000; ++i) flood += "{\"m\":" + std::to_string(i) + "}\n";
    const struct {
        const char* name;
        std::string lines;  // sent once the pipe is full
        bool close_input;
    } cases[] = {
        {"the end of input", "{\"n\":1}\n", true},
        {"QZEXIT", "{\"n\":1}\nQZEXIT\n", false},
        {"QZEXIT after more lines than wait for the game", "{\"n\":1}\n" + flood + "QZEXIT\n", false},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string path = dir.path() + "/floods_host.js";
        std::filesystem::copy_file(test::game("floods_host.js"), path);
        PlayerOptions options = test::options_for(path);
        options.args.insert(options.args.end(), {"--bridge", "--rect=0,0,200,150"});
        PlayerProcess player(options);
        ASSERT_TRUE(player.started());
        ASSERT_TRUE(player.wait_for_output("[игра] running\n")) << player.err();
        player.stop_reading_output();
        // Every frame writes, so the frames have stopped once the pipe
        // takes no more.
        size_t last = 0;
        ASSERT_TRUE(test::comes_to_hold([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const size_t now = player.unread_output_bytes();
            return now > 0 && std::exchange(last, now) == now;
        })) << c.name;
        ASSERT_TRUE(player.send(c.lines)) << c.name;
        if (c.close_input) player.close_input();
        const PlayerRun run = player.finish();
        EXPECT_FALSE(run.timed_out) << c.name;
        EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
        const std::string store = file_text(dir.path() + "/floods_host.store.json");
        EXPECT_NE(store.find("\"n\":\"1\""), std::string::npos) << c.name << ": " << store;
    }
}

}  // namespace
}  // namespace qz
