/*
 * Tests how lines from the host process turn into window actions. parse_host_line sorts a line
 * into exit, rectangle, hide or top commands, an ignored malformed command, or a message.
 * HostLineSplitter cuts raw input into bounded, well-formed UTF-8 lines. HostLineQueue carries
 * lines from a reader thread to the frame loop under line and byte limits, with hold, output-watch
 * and exit states, and bridge_stdin_reader fills it from a descriptor. handle_host_lines drains it
 * once per frame, reporting through HostWindow callbacks and calling place_window.
 */
#include <SDL.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "shell/host_bridge.h"
#include "shell/host_line_reader.h"
#include "shell/window_level.h"

namespace qz {
namespace {

using Kind = HostLine::Kind;

TEST(HostLines, WhatEachLineAsksFor) {
    struct Case {
        const char* line;
        Kind kind;
        bool on = false;
        std::array<double, 4> rect{};
    };
    const Case cases[] = {
        {"QZEXIT", Kind::exit},
        {"QZEXIT ", Kind::message},
        {"qzexit", Kind::message},
        {"QZEXITS", Kind::message},
        {"QZFS 1", Kind::ignored},
        {"QZFS", Kind::message},
        {"QZRECT 10,20,800,600", Kind::rect, false, {10, 20, 800, 600}},
        {"QZRECT 10, 20, 800, 600 ", Kind::rect, false, {10, 20, 800, 600}},
        {"QZRECT 1,x,2,3,4", Kind::rect, false, {1, 2, 3, 4}},
        {"QZRECT -5.5,0,1e3,2", Kind::rect, false, {-5.5, 0, 1000, 2}},
        {"QZRECT 10,20,800", Kind::ignored},
        {"QZRECT 1,2,3,4,5", Kind::ignored},
        {"QZRECT 1,2,inf,4", Kind::ignored},
        {"QZRECT nan,2,3,4", Kind::ignored},
        {"QZRECT ", Kind::ignored},
        {"QZRECT", Kind::message},
        {"QZHIDE 1", Kind::hide, true},
        {"QZHIDE   1  ", Kind::hide, true},
        {"QZHIDE 0", Kind::hide, false},
        {"QZHIDE x", Kind::hide, false},
        {"QZHIDE 11", Kind::hide, false},
        {"QZHIDE", Kind::message},
        {"QZTOP 1", Kind::top, true},
        {"QZTOP \t1 ", Kind::top, true},
        {"QZTOP 0", Kind::top, false},
        {"QZTOP ", Kind::top, false},
        {"QZTOP", Kind::message},
        {"{\"type\":\"hello\"}", Kind::message},
        {"", Kind::message},
    };
    // Keywords match only in exact case, followed by a space. A bare keyword is a plain message,
    // and QZEXIT takes nothing after it. QZRECT needs exactly four finite numbers once the words
    // that are not numbers are dropped; otherwise the line is ignored. QZHIDE and QZTOP are on
    // only for a 1 after whitespace is trimmed; 11, x or nothing mean off.
    for (const Case& c : cases) {
        const HostLine parsed = parse_host_line(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << '"' << c.line << '"';
        EXPECT_EQ(parsed.on, c.on) << '"' << c.line << '"';
        // The rectangle is compared only for rect lines, but on is compared for every line, so it
        // must stay false elsewhere.
        if (c.kind == Kind::rect) {
            EXPECT_EQ(parsed.rect, c.rect) << c.line;
        }
    }
}

TEST(HostLines, OnlyADockedWindowStaysOnTopWithoutThePin) {
    struct Case {
        bool docked, focused, pinned, on_top;
    };
    const Case cases[] = {
        {true, true, true, true},    {true, false, true, true},    {true, true, false, true},
        {true, false, false, false}, {false, true, false, false}, {false, true, true, true},
    };
    // The window stays on top when pinned, or when it is both docked and focused.
    for (const Case& c : cases) {
        EXPECT_EQ(window_on_top(c.docked, c.focused, c.pinned), c.on_top) << c.docked << c.focused << c.pinned;
    }
}

TEST(HostLineSplitter, CutsLinesRepairsTextAndDropsOverlongLines) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        size_t dropped = 0;
    };
    // Every splitter below allows 16 bytes per line, so limit is a line exactly at the limit.
    const std::string limit(16, 'x');
    const Case cases[] = {
        {"line feeds and a last line without one", {"a\nb\n\nc"}, {"a", "b", "", "c"}},
        {"carriage returns before line feeds only", {"a\r\nb\rc\r\n\r"}, {"a", "b\rc", ""}},
        {"lines across chunks", {"ab", "c\r", "\nd", "e\n"}, {"abc", "de"}},
        {"ill-formed UTF-8 replaced", {"a\xff" "b\xe2\x82\n\xed\xa0\x80\n"},
         {"a\xEF\xBF\xBD" "b\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
        {"well-formed UTF-8 kept", {"мост €\n"}, {"мост €"}},
        {"a line at the limit, with and without CR", {limit + "\n" + limit + "\r\n"}, {limit, limit}},
        {"a longer line dropped whole", {"a\n" + limit + "y\nb\n"}, {"a", "b"}, 1},
        {"a longer line across chunks", {limit, "yyyy", "yy\r", "\nb"}, {"b"}, 1},
        {"a longer last line", {"a\n" + limit + "yy"}, {"a"}, 1},
    };
    // A CR is stripped only before a line feed; a lone CR at the end of input gives an empty last
    // line. An incomplete UTF-8 sequence at a line end becomes one replacement character, and the
    // three bytes on the next line become three. A line over 16 bytes, not counting the CR, is
    // dropped whole, even across chunks, and counted in what feed and finish return. finish hands
    // over a last line that has no line feed.
    for (const Case& c : cases) {
        HostLineSplitter splitter(16);
        std::vector<std::string> lines;
        size_t dropped = 0;
        for (const std::string& chunk : c.chunks) dropped += splitter.feed(chunk, lines);
        dropped += splitter.finish(lines);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(dropped, c.dropped) << c.name;
    }
}

TEST(HostLineQueue, TheReaderWaitsWhileTheQueueIsFullAndStopsOnceItIsClosed) {
    // A queue of at most 3 lines and 1000 bytes. The reader thread blocks on its fourth push, and
    // the 50 ms pause checks that it stays there.
    HostLineQueue queue(3, 1000);
    std::atomic<int> pushed = 0;
    std::thread reader([&] {
        for (int i = 0; i < 5; ++i) {
            if (!queue.push(std::to_string(i))) return;
            ++pushed;
        }
    });
    while (pushed < 3) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pushed, 3);
    // take_all empties the queue and wakes the reader, which then pushes 3 and 4 and ends.
    EXPECT_EQ(queue.take_all().lines, (std::vector<std::string>{"0", "1", "2"}));
    reader.join();
    EXPECT_EQ(queue.take_all().lines, (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(queue.take_all().lines, std::vector<std::string>{});

    // A byte budget bounds it too, but a lone line always gets in.
    HostLineQueue small(100, 4);
    // The 10 bytes exceed the budget of 4, yet enter the empty queue. The next push waits until
    // close, then fails.
    EXPECT_TRUE(small.push("0123456789"));
    std::thread second([&] { EXPECT_FALSE(small.push("x")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    small.close();
    second.join();
    EXPECT_FALSE(small.push("y"));
}

// While nothing takes lines (the game paused in the debugger, or standard
// output taking nothing for the limit), the reader never waits: what does
// not fit is dropped and counted by its cause, and QZEXIT is still seen
// past it.
TEST(HostLineQueue, WhileNothingTakesLinesWhatDoesNotFitIsDroppedByItsCause) {
    // A time twice unread_limit ago. When the output watcher returns it, standard output counts as
    // having taken nothing for longer than the limit.
    const auto long_ago = HostLineQueue::Clock::now() - 2 * HostLineQueue::unread_limit;
    const struct {
        const char* name;
        std::function<void(HostLineQueue&)> stop;
        size_t paused, unread;
    } cases[] = {
        {"paused", [](HostLineQueue& queue) { queue.hold(true); }, 2, 0},
        {"standard output unread",
         [&](HostLineQueue& queue) {
             queue.watch_output([&] { return std::optional<HostLineQueue::Clock::time_point>(long_ago); });
         },
         0, 2},
    };
    for (const auto& c : cases) {
        HostLineQueue queue(3, 1000);
        c.stop(queue);
        // Under either stop, all five pushes succeed without waiting. The two pushed past capacity
        // are dropped and counted under that stop's cause.
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(queue.push(std::to_string(i))) << c.name;
        EXPECT_FALSE(queue.exit_requested()) << c.name;
        queue.push_exit();
        EXPECT_TRUE(queue.exit_requested()) << c.name;
        HostLineQueue::Taken taken = queue.take_all();
        EXPECT_EQ(taken.lines, (std::vector<std::string>{"0", "1", "2"})) << c.name;
        EXPECT_TRUE(taken.exit) << c.name;
        EXPECT_EQ(taken.dropped_paused, c.paused) << c.name;
        EXPECT_EQ(taken.dropped_unread, c.unread) << c.name;
        // take_all also resets both drop counts.
        taken = queue.take_all();
        EXPECT_EQ(taken.dropped_paused + taken.dropped_unread, 0u) << c.name;
    }

    // Let go, a full queue makes the reader wait again; a hold lets a
    // waiting reader go on.
    HostLineQueue later(1, 1000);
    EXPECT_TRUE(later.push("a"));
    // Capacity 1 is full, so this push waits until hold(true) releases it; b is then dropped as
    // paused.
    std::thread reader([&] { EXPECT_TRUE(later.push("b")); });
    later.hold(true);
    reader.join();
    later.hold(false);
    HostLineQueue::Taken taken = later.take_all();
    EXPECT_EQ(taken.lines, std::vector<std::string>{"a"});
    EXPECT_EQ(taken.dropped_paused, 1u);
    EXPECT_FALSE(taken.exit);
}

// A host that reads its replies while it writes: a write to standard output
// waits but the stream keeps taking bytes, so the reader waits for room,
// past the limit, and drops nothing.
TEST(HostLineQueue, TheReaderWaitsWhileStandardOutputTakesBytes) {
    HostLineQueue queue(1, 1000);
    // The watcher returns the current time on every call. The sleep runs 300 ms past unread_limit
    // to show the push is still waiting then.
    queue.watch_output([] { return std::optional<HostLineQueue::Clock::time_point>(HostLineQueue::Clock::now()); });
    EXPECT_TRUE(queue.push("a"));
    std::atomic<bool> pushed = false;
    std::thread reader([&] {
        EXPECT_TRUE(queue.push("b"));
        pushed = true;
    });
    std::this_thread::sleep_for(HostLineQueue::unread_limit + std::chrono::milliseconds(300));
    EXPECT_FALSE(pushed);
    HostLineQueue::Taken taken = queue.take_all();
    EXPECT_EQ(taken.lines, std::vector<std::string>{"a"});
    EXPECT_EQ(taken.dropped_unread, 0u);
    reader.join();
    EXPECT_EQ(queue.take_all().lines, std::vector<std::string>{"b"});
}

TEST(HostLineReader, SendsEveryLineThenExitAtTheEndOfInputOrAtQzexit) {
    struct Case {
        std::string input;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"{\"a\":1}\r\nQZHIDE 1\nlast", {"{\"a\":1}", "QZHIDE 1", "last"}},
        // Nothing after QZEXIT is handled, so nothing after it is kept.
        {"a\nQZEXIT \nQZEXIT\r\nb\n", {"a", "QZEXIT "}},
        {"", {}},
    };
    for (const Case& c : cases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // All input is written and the write end closed before reading, so the reader meets end of
        // input and returns. A queue of 10 lines holds every case.
        ASSERT_EQ(write(fds[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
        close(fds[1]);
        auto queue = std::make_shared<HostLineQueue>(10, 1000);
        bridge_stdin_reader(queue, fds[0]);
        close(fds[0]);
        HostLineQueue::Taken taken = queue->take_all();
        // A CR before a line feed is stripped, and a last line without one is kept. exit is set
        // both at end of input and at an exact QZEXIT, which is not passed on itself; "QZEXIT " is
        // an ordinary line.
        EXPECT_EQ(taken.lines, c.lines) << c.input;
        EXPECT_TRUE(taken.exit) << c.input;
    }
}

TEST(HostWindowPlacement, SizesAreClampedToTheLargestTexture) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("placement", 0, 0, 100, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // A hidden window whose sides may be at most 300 pixels at scale 1.
    const HostWindow target{.window = window, .scale = 1.0, .max_side = 300};
    struct Case {
        std::array<double, 4> rect;
        int width, height;
    };
    const Case cases[] = {
        {{10, 20, 200.4, 150.6}, 200, 151},
        {{0, 0, 1e12, 1e300}, 300, 300},
        {{0, 0, 0, -50}, 1, 1},
        {{-1e30, 1e30, 64, 64}, 64, 64},
    };
    for (const Case& c : cases) {
        // Sizes round to the nearest pixel (200.4 to 200, 150.6 to 151) and are clamped between 1
        // and 300. The position, however far off, does not change the size.
        place_window(target, c.rect);
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        EXPECT_EQ(width, c.width) << c.rect[2];
        EXPECT_EQ(height, c.height) << c.rect[3];
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Each QZRECT tells its size in line order, so that the lines after it see
// it; the window is placed once, after the frame's lines, where the last
// one puts it, however the rectangles and other lines are interleaved.
TEST(HostWindowPlacement, EachRectangleTellsItsSizeInOrderAndTheWindowIsPlacedOnceAtTheLast) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("lines", 0, 0, 100, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::vector<std::string> heard;
    int placements = 0;
    // The callbacks record, in order, what each line causes: pin and unpin from QZTOP, a size from
    // each valid QZRECT, messages, and each placement.
    const HostWindow target{
        .window = window,
        .scale = 1.0,
        .max_side = 300,
        .pin = [&](bool on) { heard.push_back(on ? "pin" : "unpin"); },
        .sized = [&](uint32_t w, uint32_t h) { heard.push_back(std::to_string(w) + "x" + std::to_string(h)); },
        .placed = [&] { ++placements; },
        .message = [&](std::string line) { heard.push_back(std::move(line)); },
    };
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> heard;
        int placements;
        int width, height;  // the window's size afterwards
        bool goes_on = true;
    };
    const Case cases[] = {
        {{"QZRECT 0,0,10,10", "QZRECT 1,1,20,20", "QZRECT 2,2,30,30"}, {"10x10", "20x20", "30x30"}, 1, 30, 30},
        {{"QZRECT 0,0,40,40", "{\"a\":1}", "QZRECT 1,1,50,60", "{\"a\":2}", "QZFS 1", "QZRECT 1,2"},
         {"40x40", "{\"a\":1}", "50x60", "{\"a\":2}"},
         1, 50, 60},
        {{"QZRECT 0,0,10,10", "QZHIDE 1", "QZRECT 1,1,70,20", "QZTOP 1", "QZHIDE 0", "QZTOP 0"},
         {"10x10", "70x20", "pin", "unpin"},
         1, 70, 20},
        {{"QZRECT 0,0,1e9,0.4"}, {"300x1"}, 1, 300, 1},
        {{"{\"b\":1}"}, {"{\"b\":1}"}, 0, 300, 1},
        {{}, {}, 0, 300, 1},
        // QZEXIT ends the frame at once: no placement, nothing after it.
        {{"QZRECT 0,0,80,80", "QZEXIT", "QZRECT 0,0,90,90"}, {"80x80"}, 0, 300, 1, false},
        // The end of input comes after the lines waiting, which are handled.
        {{"QZRECT 0,0,80,80", "{\"c\":1}", "(end of input)"}, {"80x80", "{\"c\":1}"}, 1, 80, 80, false},
    };
    // All cases share one window, so when nothing is placed the expected size is the one left by
    // the case before, as the QZEXIT case keeps 300 by 1. Reported sizes are already clamped: 1e9
    // by 0.4 gives 300x1. QZHIDE and ignored lines such as QZFS 1 or a short QZRECT produce
    // nothing in heard.
    for (const Case& c : cases) {
        HostLineQueue queue(100, 1 << 20);
        for (const std::string& line : c.lines) {
            if (line == "(end of input)") {
                queue.push_exit();
            } else {
                ASSERT_TRUE(queue.push(line));
            }
        }
        heard.clear();
        placements = 0;
        // Returns false once exit is asked. QZEXIT stops handling at once with no placement. At
        // end of input the waiting lines are still handled and the window placed.
        EXPECT_EQ(handle_host_lines(queue, target), c.goes_on) << testing::PrintToString(c.lines);
        EXPECT_EQ(heard, c.heard) << testing::PrintToString(c.lines);
        EXPECT_EQ(placements, c.placements) << testing::PrintToString(c.lines);
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        EXPECT_EQ(width, c.width) << testing::PrintToString(c.lines);
        EXPECT_EQ(height, c.height) << testing::PrintToString(c.lines);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace qz
