/*
 * Runs the real player as a child process on the small games of tests/games and checks its exit
 * code, standard output and standard error, mostly byte for byte. The cases cover missing files,
 * quit requests with and without a code, uncaught errors and rejections, the store, screenshots,
 * closing the window, timers and a missing OpenGL 4.5 context. Each test builds its options with
 * options_for, which passes the game and the library folder, then adds environment switches such
 * as QZ_SETTINGS, whose mode the game reads to choose what it does. The store tests work on a copy
 * in a temporary folder because the store file is written beside the game script.
 */
#include <signal.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "game_files.h"
#include "support/file_text.h"
#include "support/paths.h"
#include "support/player_run.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::PlayerOptions;
using test::PlayerRun;
using test::game;
using test::file_text;
using test::options_for;

// One options value serves both runs: the second replaces the arguments and sets QZ_THREE, so only
// the missing file differs. Either way the exit code is 2, and the message is the path followed by
// the system's error text.
TEST(GameRun, MissingFilesEndWithCodeTwoBeforeAnyWindow) {
    PlayerOptions options;
    options.args = {"/nope.js"};
    PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "нет файла /nope.js: No such file or directory\n");

    options.args = {game("blank.js")};
    options.env = {{"QZ_THREE", "/nope-three.js"}};
    run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "нет файла /nope-three.js: No such file or directory\n");
}

// The quit request does not end the frame: the line logged after it and the flush still come out,
// and the exit code is 0. A host message is printed without the game prefix, with its CR LF
// written as escapes, so it stays on one output line. A game log line that starts with QZMSG keeps
// the prefix.
TEST(GameRun, QuitWithoutCodeFinishesTheFrameFlushesAndExitsZero) {
    PlayerRun run = test::run_player(options_for(game("lines_and_quit.js")));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out,
              "[игра] start number\n"
              "[игра] line one\n"
              "[игра] QZMSG forged\n"
              "QZMSG to host\\r\\nQZEXIT\n"
              "[игра] after quit request, same frame\n"
              "[игра] flush 1\n");
    EXPECT_EQ(run.err, "");
}

// Codes 300 and 256 both end with exit code 1, while the QZQUIT line keeps the code as given. A
// newline in a reason is written as an escape, so each QZQUIT line stays one line.
TEST(GameRun, QuitCodesExitAtOnceWithoutTheFlush) {
    struct Case {
        const char* mode;
        int exit_code;
        const char* err;
    };
    const Case cases[] = {
        {"quit7", 7, "QZQUIT 7 bye\\nQZLOADED\n"},
        {"quit300", 1, "QZQUIT 300 wrapped\n"},
        // No reason, undefined or null, is the empty reason.
        {"quit256", 1, "QZQUIT 256 \n"},
        {"quitnull", 5, "QZQUIT 5 \n"},
    };
    for (const Case& c : cases) {
        PlayerRun run = test::run_player(
            options_for(game("lines_and_quit.js"), {{"QZ_SETTINGS", std::string("{\"mode\":\"") + c.mode + "\"}"}}));
        EXPECT_EQ(run.exit_code, c.exit_code) << c.mode;
        EXPECT_EQ(run.err, c.err);
        // No flush line means the process ended before the end of the frame.
        EXPECT_EQ(run.out.find("flush"), std::string::npos) << run.out;
    }
}

// The error text names the function and line of the throw, and the flush line shows that the frame
// was finished first.
TEST(GameRun, AnExceptionInAFrameIsAGameErrorAfterTheFlush) {
    PlayerRun run =
        test::run_player(options_for(game("lines_and_quit.js"), {{"QZ_SETTINGS", "{\"mode\":\"throw\"}"}}));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "ошибка игры: Error: frame failed (frame:13)\n");
    EXPECT_NE(run.out.find("[игра] flush 1\n"), std::string::npos) << run.out;
}

// The game is copied so that store.store.json is written in the temporary folder rather than among
// the committed games. The second run reads what the first wrote and leaves runs at 2, with no
// .part file left behind.
TEST(GameRun, TheStoreWrittenInOneRunIsReadInTheNext) {
    test::TempDir dir;
    const std::string copy = dir.path() + "/store.js";
    std::filesystem::copy_file(game("store.js"), copy);
    PlayerRun first = test::run_player(options_for(copy));
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.out, "[игра] loaded nothing\n[игра] saved 1\n");
    PlayerRun second = test::run_player(options_for(copy));
    EXPECT_EQ(second.out, "[игра] loaded {\"runs\":1}\n[игра] saved 1\n");
    EXPECT_EQ(file_text(dir.path() + "/store.store.json"), "{\"runs\":2}");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/store.store.part"));
}

// The 0xff byte makes the stored JSON unreadable. The run still exits 0, reports the file on
// standard error and keeps its exact bytes in the .bad file.
TEST(GameRun, AnUnreadableStoreIsKeptAsideBeforeItIsReplaced) {
    test::TempDir dir;
    const std::string copy = dir.path() + "/store.js";
    std::filesystem::copy_file(game("store.js"), copy);
    dir.write("store.store.json", "{\"runs\":\xff}");
    PlayerRun run = test::run_player(options_for(copy));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.err.find("хранилище: файл " + dir.path() + "/store.store.json не читается"), std::string::npos)
        << run.err;
    EXPECT_EQ(file_text(dir.path() + "/store.store.json.bad"), "{\"runs\":\xff}");
}

// The check is on the whole of standard error, so a line repeated every frame would fail it.
TEST(GameRun, GeometryWithABadIndexPrintsTheLineOnce) {
    PlayerRun run = test::run_player(options_for(game("geometry.js")));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "геометрия 1: индекс за границей вершин\n");
}

// The size of the PNG comes from the --rect size, and an alpha of 255 at (10, 10) shows the shot
// is opaque.
TEST(GameRun, AScreenshotRunWritesAPngOfTheCanvasSizeAndEnds) {
    test::TempDir dir;
    const std::string shot = dir.path() + "/shot.png";
    PlayerOptions options = options_for(game("blank.js"), {{"QZ_SHOT", shot}});
    options.args.push_back("--rect=0,0,320,200");
    PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "[игра] running\nкадр: объектов 0\nснимок: " + shot + " (320×200)\n");
    auto image = test::read_png(shot);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 320u);
    EXPECT_EQ(image->height, 200u);
    EXPECT_EQ(image->pixel(10, 10)[3], 255);
}

// Exit code 1 marks the failure; only the path is required to appear in the message.
TEST(GameRun, AScreenshotThatCannotBeWrittenSaysSoAndEndsTheRunAsAFailure) {
    PlayerOptions options = options_for(game("blank.js"), {{"QZ_SHOT", "/nonexistent-folder/shot.png"}});
    options.args.push_back("--rect=0,0,64,64");
    PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("/nonexistent-folder/shot.png"), std::string::npos) << run.err;
}

TEST(GameRun, AScreenshotRunWhoseWindowPresentsNothingGivesUpAsAFailure) {
    // Hidden by the host before the first frame; the shot was due 29 s
    // before the start, so the run gives up after 1 s.
    PlayerOptions options = options_for(game("blank.js"), {{"QZ_SHOT", "/tmp/never.png"}, {"QZ_SHOT_AT", "-29"}});
    // Bridge mode is what makes the player take QZHIDE on standard input, and its output starts
    // with QZLOADED.
    options.args.push_back("--bridge");
    test::PlayerProcess player(options);
    ASSERT_TRUE(player.send("QZHIDE 1\n"));  // standard input stays open
    PlayerRun run = player.finish();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "окно закрыто — снимок не получился\n");
    EXPECT_EQ(run.out, "QZLOADED\nкадр: объектов 0\n[игра] running\n");
}

// The window is closed by its title once "running" has been printed. timed_out being false shows
// that the run ended because of the close and not because the harness stopped it.
TEST(GameRun, ClosingTheWindowEndsWithExitZeroAfterTheFlush) {
    PlayerOptions options = options_for(game("blank.js"));
    options.args.push_back("--title=close-me-test");
    options.action_after_output = "running";
    options.action = [](int) { return test::close_window_titled("close-me-test"); };
    PlayerRun run = test::run_player(options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "[игра] running\n");
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// The same options are run twice, the second time with --fallback. Without the flag the error is
// only logged and the exit code is 0; with it the player quits with 3 and the name of the missing
// interface after api:.
TEST(GameRun, FallbackModeQuitsWithTheMissingInterfaceName) {
    struct Case {
        const char* mode;
        const char* plain_out;
    };
    const Case cases[] = {
        {"reported", "[игра] error: ReferenceError: AudioWorkletNode is not defined\n"},
        // A rejection nobody handles goes the same way.
        {"rejection", "[игра] error: Uncaught (in promise) ReferenceError: AudioWorkletNode is not defined\n"},
    };
    for (const Case& c : cases) {
        PlayerOptions options =
            options_for(game("fallback.js"), {{"QZ_SETTINGS", std::string("{\"mode\":\"") + c.mode + "\"}"}});
        PlayerRun plain = test::run_player(options);
        EXPECT_EQ(plain.exit_code, 0) << plain.err;
        EXPECT_EQ(test::without_stack_lines(plain.out), c.plain_out);
        options.args.push_back("--fallback");
        PlayerRun fallback = test::run_player(options);
        EXPECT_EQ(fallback.exit_code, 3) << c.mode;
        EXPECT_EQ(fallback.err, "QZQUIT 3 api:AudioWorkletNode\n");
    }
}

// The player reports what the game left uncaught through the console it
// installed, with the built-ins as they were at start, whatever the game
// did to `console` or to those built-ins, as a browser does.
TEST(GameRun, UncaughtErrorsAreReportedWhenTheGameReplacedTheConsoleOrBuiltIns) {
    // Each mode interferes with console or the built-ins in its own way, yet all three must give
    // the same log and the same fallback quit.
    for (const char* mode : {"replaced", "silenced", "patched"}) {
        PlayerOptions options =
            options_for(game("console_replaced.js"), {{"QZ_SETTINGS", std::string("{\"mode\":\"") + mode + "\"}"}});
        const PlayerRun plain = test::run_player(options);
        EXPECT_EQ(plain.exit_code, 0) << mode << ": " << plain.err;
        EXPECT_EQ(test::without_stack_lines(plain.out),
                  "[игра] error: Uncaught (in promise) Error: nobody handles this\n"
                  "[игра] error: Error: in a timer\n"
                  "[игра] frame 1\n"
                  "[игра] frame 2\n"
                  "[игра] error: ReferenceError: noSuchApi is not defined\n"
                  "[игра] frame 3\n"
                  "[игра] frame 4\n")
            << mode;
        EXPECT_EQ(plain.err, "") << mode;
        options.args.push_back("--fallback");
        const PlayerRun fallback = test::run_player(options);
        EXPECT_EQ(fallback.exit_code, 3) << mode;
        EXPECT_EQ(fallback.err, "QZQUIT 3 api:noSuchApi\n") << mode;
    }
}

// Each rejection is logged exactly once. Stack lines are removed for the equality check but are
// still present in the raw output that the next check searches.
TEST(GameRun, RejectionsNobodyHandlesReachTheGameLogOnce) {
    PlayerRun run = test::run_player(options_for(game("rejections.js")));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(test::without_stack_lines(run.out),
              "[игра] error: Uncaught (in promise) Error: at start-up\n"
              "[игра] error: Uncaught (in promise) Error: нет сети в игре\n"
              "[игра] error: Uncaught (in promise) Error: level file is broken\n"
              "[игра] handled\n");
    // The stack frame under the rejection must name loadLevel in the engine script, so the
    // location reported is where the promise was rejected.
    EXPECT_NE(run.out.find("level file is broken\n[игра]     at loadLevel (qzrt:///engine/"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

TEST(GameRun, TimersIntervalsAndAnimationFramesRunBeforeEachFrame) {
    PlayerRun run = test::run_player(options_for(game("timers.js")));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Frames after the first come at least a millisecond apart, so the 1 ms
    // interval started in frame 1 is due at every later tick.
    EXPECT_EQ(run.out,
              "[игра] timeout 0\n"
              "[игра] animation frame\n"
              "[игра] frame 1\n"
              "[игра] interval 1\n"
              "[игра] next animation frame\n"
              "[игра] frame 2\n"
              "[игра] interval 2\n"  // rescheduled at the second tick, so queued first
              "[игра] timeout from frame 2\n"
              "[игра] frame 3\n"
              "[игра] frame 4\n");
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

TEST(GameRun, WithoutAnOpenGl45ContextThePlayerQuitsWithCodeThree) {
    // MESA_GL_VERSION_OVERRIDE makes Mesa report OpenGL 3.3, which is below the 4.5 the player
    // requires.
    PlayerRun run = test::run_player(options_for(game("blank.js"), {{"MESA_GL_VERSION_OVERRIDE", "3.3"}}));
    EXPECT_EQ(run.exit_code, 3);
    // After the QZQUIT line, standard error continues with a GPU line. Standard output stays empty
    // because the game never ran.
    EXPECT_TRUE(run.err.starts_with("QZQUIT 3 no_gpu\nвидеокарта: ")) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace qz
