// The player driven over its standard streams, as a host application
// drives it: control lines, messages to the game, the end of input, a host
// that stops reading, and outside text in every line the player writes.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/text.h"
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

// Waits until the pipe that `unread_bytes` measures has stopped filling: the
// player's writes to it wait or are dropped.
template <typename UnreadBytes>
bool comes_to_fill(UnreadBytes unread_bytes) {
    size_t last = 0;
    return test::comes_to_hold([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const size_t now = unread_bytes();
        return now > 0 && std::exchange(last, now) == now;
    });
}

// The number after `prefix` in the text, or 0 when the prefix is not there.
size_t count_after(const std::string& text, const std::string& prefix) {
    const size_t at = text.find(prefix);
    return at == std::string::npos ? 0 : std::stoul(text.substr(at + prefix.size()));
}

// A host that no longer reads standard output holds the game once the pipe
// is full (its frames stop); the end of its input or its QZEXIT still ends
// the run as always, the store saved, also when it has sent more lines than
// wait for the game: those past the bound are dropped, and standard error
// says why. What standard output could not take by the end is counted on
// standard error: with what the host got, it is all the game posted.
TEST(HostBridge, AHostThatStopsReadingStandardOutputCanStillEndTheRun) {
    std::string flood;
    for (int i = 0; i < 5000; ++i) flood += "{\"m\":" + std::to_string(i) + "}\n";
    const std::string unread_drops = "мост: хост не читал стандартный вывод дольше 1 с, очередь была полна — пропущено строк: ";
    const std::string end_drops = "стандартный вывод: поток был полон к концу работы — пропущено строк: ";
    const struct {
        const char* name;
        std::string lines;  // sent once the pipe is full
        bool close_input;
        bool host_lines_dropped;
    } cases[] = {
        {"the end of input", "{\"n\":1}\n", true, false},
        {"QZEXIT", "{\"n\":1}\nQZEXIT\n", false, false},
        {"QZEXIT after more lines than wait for the game", "{\"n\":1}\n" + flood + "QZEXIT\n", false, true},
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
        ASSERT_TRUE(comes_to_fill([&] { return player.unread_output_bytes(); })) << c.name;
        ASSERT_TRUE(player.send(c.lines)) << c.name;
        if (c.close_input) player.close_input();
        const PlayerRun run = player.finish();
        EXPECT_FALSE(run.timed_out) << c.name;
        EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
        const std::string store = file_text(dir.path() + "/floods_host.store.json");
        EXPECT_NE(store.find("\"n\":\"1\""), std::string::npos) << c.name << ": " << store;

        EXPECT_EQ(run.err.find("отладчике"), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(count_after(run.err, unread_drops) > 0, c.host_lines_dropped) << c.name << ": " << run.err;
        const size_t frames = count_after(store, "\"frames\":\"");
        const size_t dropped = count_after(run.err, end_drops);
        EXPECT_GT(dropped, 0u) << c.name << ": " << run.err;
        EXPECT_EQ(count_of(run.out, "\nQZMSG ") + dropped, 100 * frames) << c.name << ": " << run.err;
    }
}

// A host that reads standard output all the time, on a thread of its own,
// and writes far more lines at once than wait for the game: its write waits
// while the replies are read, and every line is answered, in order. The
// pipe holds one page, so the replies fill it whenever they come faster
// than the host reads, as for a host a little slower than the game.
TEST(HostBridge, AHostThatReadsAllTheTimeLosesNoneOfItsLines) {
    test::TempDir dir;
    const std::string path = dir.path() + "/echoes_host.js";
    std::filesystem::copy_file(test::game("echoes_host.js"), path);
    PlayerOptions options = test::options_for(path);
    options.args.insert(options.args.end(), {"--bridge", "--rect=0,0,200,150"});
    options.pipe_bytes = 4096;
    PlayerProcess player(options);
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(player.wait_for_output("[игра] running\n")) << player.err();
    constexpr int count = 20000;
    std::string lines, replies;
    for (int i = 0; i < count; ++i) {
        lines += "{\"op\":\"echo\",\"echo\":" + std::to_string(i) + "}\n";
        replies += "QZMSG {\"echo\":" + std::to_string(i) + "}\n";
    }
    ASSERT_TRUE(player.send(lines));
    // Until the last reply, or a line that says lines were dropped.
    const std::string last = "QZMSG {\"echo\":" + std::to_string(count - 1) + "}\n";
    ASSERT_TRUE(test::comes_to_hold([&] {
        player.pump(0.05);
        return player.out().find(last) != std::string::npos || player.err().find("пропущено") != std::string::npos;
    }));
    ASSERT_TRUE(player.send("QZEXIT\n"));
    const PlayerRun run = player.finish();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.out == "QZLOADED\n[игра] running\n" + replies)
        << count_of(run.out, "QZMSG ") << " replies, not all in order";
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(file_text(dir.path() + "/echoes_host.store.json"), "{\"echo\":\"" + std::to_string(count - 1) + "\"}");
}

// A host that pipes standard error and never reads it, as one that wants
// only standard output does: once the pipe is full the game goes on and
// answers the host, the host's QZEXIT, the end of its input or a stop
// signal ends the run with the store saved, and standard output says how
// many lines standard error dropped.
TEST(HostBridge, AHostThatNeverReadsStandardErrorDoesNotHoldTheGame) {
    const struct {
        const char* name;
        std::function<void(PlayerProcess&)> stop;
    } cases[] = {
        {"QZEXIT", [](PlayerProcess& player) { EXPECT_TRUE(player.send("QZEXIT\n")); }},
        {"the end of input", [](PlayerProcess& player) { player.close_input(); }},
        {"SIGTERM", [](PlayerProcess& player) { EXPECT_EQ(::kill(player.pid(), SIGTERM), 0); }},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string path = dir.path() + "/echoes_host.js";
        std::filesystem::copy_file(test::game("echoes_host.js"), path);
        PlayerOptions options = test::options_for(path, {{"QZ_DMG", "1"}, {"QZ_SETTINGS", "{\"canvases\":80}"}});
        options.args.insert(options.args.end(), {"--bridge", "--rect=0,0,200,150"});
        PlayerProcess player(options);
        ASSERT_TRUE(player.started());
        player.stop_reading_error();
        ASSERT_TRUE(player.wait_for_output("[игра] running\n")) << c.name;
        ASSERT_TRUE(comes_to_fill([&] { return player.unread_error_bytes(); })) << c.name;
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            ASSERT_TRUE(player.send("{\"echo\":" + n + "}\n")) << c.name;
            ASSERT_TRUE(player.wait_for_output("QZMSG {\"echo\":" + n + "}\n")) << c.name << ": the game stood";
        }
        c.stop(player);
        const PlayerRun run = player.finish();
        EXPECT_FALSE(run.timed_out) << c.name;
        EXPECT_EQ(run.exit_code, 0) << c.name;
        EXPECT_EQ(file_text(dir.path() + "/echoes_host.store.json"), "{\"echo\":\"3\"}") << c.name;
        EXPECT_GT(count_after(run.out, "\nстандартный поток ошибок: поток был полон — пропущено строк: "), 0u)
            << c.name << ": " << run.out;
        // What the pipe took holds whole lines.
        EXPECT_TRUE(run.err.ends_with("\n")) << c.name;
    }
}

// A standard stream closed at start stays none of the player's files: the
// run ends as always, on QZEXIT or the end of input with the store saved,
// and on a frame's error with code 2.
TEST(HostBridge, AStandardStreamClosedAtStartDoesNotHoldTheRun) {
    const struct {
        int closed;
        const char* game;
        const char* settings;
        bool bridge;
        const char* input;
        int exit_code;
        const char* store;
    } cases[] = {
        {0, "runs_until_stopped.js", "{}", true, "", 0, "{\"seen\":\"yes\"}"},
        {1, "runs_until_stopped.js", "{}", true, "QZEXIT\n", 0, "{\"seen\":\"yes\"}"},
        {2, "runs_until_stopped.js", "{}", true, "QZEXIT\n", 0, "{\"seen\":\"yes\"}"},
        {2, "lines_and_quit.js", "{\"mode\":\"throw\"}", false, "", 2, nullptr},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.game) + " with descriptor " + std::to_string(c.closed) + " closed";
        test::TempDir dir;
        const std::string path = dir.path() + "/game.js";
        std::filesystem::copy_file(test::game(c.game), path);
        PlayerOptions options = test::options_for(path, {{"QZ_SETTINGS", c.settings}});
        options.args.push_back("--rect=0,0,200,150");
        if (c.bridge) options.args.push_back("--bridge");
        options.closed_streams = {c.closed};
        PlayerProcess player(options);
        ASSERT_TRUE(player.started()) << name;
        if (c.closed != 0) {
            ASSERT_TRUE(player.send(c.input)) << name;
        }
        const PlayerRun run = player.finish();
        EXPECT_FALSE(run.timed_out) << name;
        EXPECT_EQ(run.exit_code, c.exit_code) << name << ": " << run.err;
        if (c.store) {
            EXPECT_EQ(file_text(dir.path() + "/game.store.json"), c.store) << name;
        }
    }
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// Every character at which Python's str.splitlines() ends a line (CR LF
// counts once): a host that reads the player's streams so must find no
// line in them but the player's own.
const struct {
    char32_t code_point;
    const char* name;
} python_line_ends[] = {
    {0x0A, "line feed"},      {0x0D, "carriage return"}, {0x0B, "line tabulation"},     {0x0C, "form feed"},
    {0x1C, "file separator"}, {0x1D, "group separator"}, {0x1E, "record separator"},    {0x85, "next line"},
    {0x2028, "line separator"}, {0x2029, "paragraph separator"},
};

std::string utf8_of(char32_t point) {
    std::string text;
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
    return text;
}

// The lines of a text as str.splitlines() gives them.
std::vector<std::string> python_lines(const std::string& text) {
    std::vector<std::string> ends = {"\r\n"};
    for (const auto& end : python_line_ends) ends.push_back(utf8_of(end.code_point));
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        for (const std::string& end : ends) {
            if (text.compare(i, end.size(), end) == 0) {
                length = end.size();
                break;
            }
        }
        if (length == 0) {
            line.push_back(text[i++]);
            continue;
        }
        lines.push_back(std::exchange(line, {}));
        i += length;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(HostBridge, NoOutsideTextEndsALineForAReaderThatSplitsAsPythonDoes) {
    // The game file's name, the game's texts and the host's garbage lines
    // hold each line end before the word QZEXIT.
    std::string forged, settings = "{\"ends\":[";
    for (const auto& end : python_line_ends) {
        forged += utf8_of(end.code_point) + "QZEXIT";
        settings += std::to_string(static_cast<uint32_t>(end.code_point)) + ",";
    }
    settings.back() = ']';
    settings += "}";
    test::TempDir dir;
    const std::string path = dir.path() + "/outside" + forged + ".js";
    std::filesystem::copy_file(test::game("outside_text.js"), path);
    PlayerOptions options = test::options_for(path, {{"QZ_SETTINGS", settings}});
    options.args.insert(options.args.end(), {"--bridge", "--rect=0,0,200,150"});
    PlayerProcess player(options);
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(player.wait_for_output("QZLOADED\n")) << player.err();
    std::string garbage;
    for (const auto& end : python_line_ends) {
        if (end.code_point != 0x0A && end.code_point != 0x0D) garbage += utf8_of(end.code_point) + "QZEXIT\n";
    }
    ASSERT_TRUE(player.send(garbage + "\x1b[2JQZEXIT\n{\"end\":1}\n"));
    const PlayerRun run = player.finish();
    EXPECT_EQ(run.exit_code, 2) << run.err;

    // Only the player's own lines, each once where it is one.
    size_t loaded = 0, messages = 0;
    for (const std::string& line : python_lines(run.out)) {
        if (line == "QZLOADED") {
            ++loaded;
        } else if (line.starts_with("QZMSG ")) {
            ++messages;
        } else {
            EXPECT_TRUE(line.starts_with("[игра] ")) << one_line_text(line);
        }
    }
    EXPECT_EQ(loaded, 1u);
    EXPECT_EQ(messages, 1u);
    const std::vector<std::string> errors = python_lines(run.err);
    ASSERT_EQ(errors.size(), 1u) << one_line_text(run.err);
    EXPECT_TRUE(errors[0].starts_with("ошибка игры: Error: frame")) << one_line_text(run.err);

    // What was written is all there: line feeds and carriage returns begin
    // log lines of their own, the other line ends are escaped.
    for (const char* text : {"log", "warn: warn", "error: error", "error: Error: timer",
                             "error: Uncaught (in promise) Error: rejected", "error: мост: SyntaxError"}) {
        EXPECT_NE(run.out.find(std::string("[игра] ") + text), std::string::npos) << text;
    }
    EXPECT_NE(run.out.find("\n[игра] QZEXIT\r[игра] QZEXIT"), std::string::npos) << one_line_text(run.out);
    for (const auto& end : python_line_ends) {
        if (end.code_point == 0x0A || end.code_point == 0x0D) continue;
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\u%04xQZEXIT", static_cast<unsigned>(end.code_point));
        EXPECT_NE(run.out.find(escape), std::string::npos) << end.name;
        EXPECT_NE(run.err.find(escape), std::string::npos) << end.name;
    }
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// A launcher that cancels a debug launch: QZEXIT or the end of input ends
// the wait for a debugger at once, without running the game.
TEST(HostBridge, QzexitOrTheEndOfInputEndsAWaitForTheDebugger) {
    for (const bool close_input : {false, true}) {
        test::TempDir dir;
        const std::string path = dir.path() + "/waits.js";
        std::filesystem::copy_file(test::game("runs_until_stopped.js"), path);
        PlayerOptions options = test::options_for(path);
        options.args.insert(options.args.end(), {"--bridge", "--inspect-wait=0", "--rect=0,0,200,150"});
        PlayerProcess player(options);
        ASSERT_TRUE(player.started());
        ASSERT_TRUE(player.wait_for_output("/qzrt\n")) << player.err();
        if (close_input) {
            player.close_input();
        } else {
            ASSERT_TRUE(player.send("QZEXIT\n"));
        }
        const PlayerRun run = player.finish();
        const char* how = close_input ? "the end of input" : "QZEXIT";
        EXPECT_EQ(run.exit_code, 0) << how << ": " << run.err;
        EXPECT_TRUE(run.out.starts_with("QZINSPECT ws://127.0.0.1:")) << how;
        EXPECT_EQ(test::lines_of(run.out).size(), 1u) << how << ": " << run.out;
        EXPECT_EQ(run.err, "") << how;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/waits.store.json")) << how << ": the game ran";
    }
}

}  // namespace
}  // namespace qz
