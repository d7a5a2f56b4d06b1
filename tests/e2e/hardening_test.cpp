// The real player given hostile or careless input: store paths that are not
// files, signals before the first frame, answers too long for a script
// array, worlds resized without end, page scripts linked out of the library
// folder, settings that are not an object, outside text that would break
// a line, a huge window and a huge heads-up display that are made small
// again, and strokes that cairo's coarse rasterizer would draw past its
// buffers.

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game_files.h"
#include "support/file_text.h"
#include "support/paths.h"
#include "support/player_run.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::file_text;
using test::PlayerOptions;
using test::PlayerRun;
using test::game;
using test::options_for;

TEST(Hardening, AStoreThatIsAFifoOrALinkToADeviceIsUnreadableAndTheGameRuns) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string copy = dir.path() + "/store.js";
        std::filesystem::copy_file(game("store.js"), copy);
        const std::string store = dir.path() + "/store.store.json";
        c.make(store);
        const PlayerRun run = test::run_player(options_for(copy));
        EXPECT_FALSE(run.timed_out) << c.name;
        EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.err, "хранилище: файл " + store + " не читается (not a regular file)\n") << c.name;
        EXPECT_EQ(run.out, "[игра] loaded nothing\n[игра] saved 1\n") << c.name;
        EXPECT_EQ(file_text(store), "{\"runs\":1}") << c.name << ": the save replaced it with a file";
    }
}

TEST(Hardening, SignalsEndThePlayerWhileItIsStuckBeforeTheFirstFrame) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        PlayerOptions options = options_for(game("stuck_loading.js"));
        options.action_after_output = "[игра] loading";
        options.action = [signal_number](int pid) { return ::kill(pid, signal_number) == 0; };
        const PlayerRun run = test::run_player(options);
        EXPECT_FALSE(run.timed_out) << strsignal(signal_number);
        EXPECT_EQ(run.signal, signal_number) << run.err;
    }
}

TEST(Hardening, ASignalWhileFramesRunEndsTheRunAsClosingTheWindowDoes) {
    // SIGHUP too: a closed terminal or a lost SSH session.
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        test::TempDir dir;
        const std::string copy = dir.path() + "/stopped.js";
        std::filesystem::copy_file(game("runs_until_stopped.js"), copy);
        PlayerOptions options = options_for(copy);
        options.action_after_output = "[игра] running";
        options.action = [signal_number](int pid) { return ::kill(pid, signal_number) == 0; };
        const PlayerRun run = test::run_player(options);
        EXPECT_FALSE(run.timed_out) << strsignal(signal_number);
        EXPECT_EQ(run.exit_code, 0) << strsignal(signal_number) << ": " << run.err;
        EXPECT_EQ(file_text(dir.path() + "/stopped.store.json"), "{\"seen\":\"yes\"}")
            << strsignal(signal_number) << ": the final flush ran";
    }
}

TEST(Hardening, AMeshAnswerOfOverFourGigabytesIsAnsweredEmpty) {
    const PlayerRun run = test::run_player(options_for(game("vox_huge_mesh.js")));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "[игра] mesh 0\n");
    EXPECT_EQ(run.err, "воксели: сетка чанка 0, 0 больше 268435456 байт, ответ пуст\n");
}

// Resident memory of a running process, in kB.
long resident_kb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

// The player's resident memory once its game has logged "300 frames"; the
// run is then ended as a stop signal ends it. The game's output goes to out.
long resident_after_300_frames(PlayerOptions options, std::string* out = nullptr) {
    options.action_after_output = "[игра] 300 frames";
    long resident = -1;
    options.action = [&resident](int pid) {
        resident = resident_kb(pid);
        return ::kill(pid, SIGTERM) == 0;
    };
    const PlayerRun run = test::run_player(options);
    EXPECT_FALSE(run.timed_out) << options.args[0];
    EXPECT_EQ(run.exit_code, 0) << options.args[0] << ": " << run.err;
    if (out != nullptr) *out = run.out;
    return resident;
}

long resident_with_worlds(const std::string& mode) {
    PlayerOptions options = options_for(game("vox_alternating.js"), {{"QZ_SETTINGS", "{\"mode\":\"" + mode + "\"}"}});
    options.args.push_back("--rect=0,0,64,64");  // small frames: the run takes seconds
    return resident_after_300_frames(options);
}

TEST(Hardening, MemoryStaysBoundedWhileWorldsOfTwoSizesAlternate) {
    // 150 huge worlds with 4 MiB written into each: 600 MB if none were freed.
    const long small_only = resident_with_worlds("small");
    const long alternating = resident_with_worlds("alternating");
    ASSERT_GT(small_only, 0);
    EXPECT_LT(alternating - small_only, 150 * 1024) << small_only << " kB with small worlds only";
}

long resident_after_still_frames(bool target) {
    PlayerOptions options =
        options_for(game("render_target_dispose.js"), {{"QZ_SETTINGS", target ? "{\"target\":true}" : "{}"}});
    options.args.push_back("--rect=0,0,320,240");
    std::string out;
    const long resident = resident_after_300_frames(options, &out);
    EXPECT_EQ(out.find("[игра] pixel") != std::string::npos, target) << out;
    return resident;
}

TEST(Hardening, ADisposedLargeRenderTargetLeavesNoMemoryBehind) {
    // The target's images are 144 MiB (four colour and four depth samples
    // and the resolved colour per texel) and its pixels 16 MiB. The scene
    // does not change, so no later frame draws.
    const long without = resident_after_still_frames(false);
    const long with_target = resident_after_still_frames(true);
    ASSERT_GT(without, 0);
    EXPECT_LT(with_target - without, 48 * 1024) << without << " kB without the target";
}

// Waits until the player's output holds `text` past `from` (or the run has
// hung).
bool wait_for_output_past(test::PlayerProcess& player, const std::string& text, size_t from) {
    return test::comes_to_hold([&] {
        player.pump(0.05);
        return player.out().find(text, from) != std::string::npos;
    });
}

// Resident memory in kB of the player on window_canvas.js in a mode: at
// 640 × 400 once the game logs "settled 640x400", at side × side once it
// logs `huge_line` with that size, and at 640 × 400 again once settled.
// None after a failure reported to the test.
struct WindowMemory {
    long small = 0, huge = 0, small_again = 0;
};

std::optional<WindowMemory> memory_around_huge_window(const std::string& mode, int side, const std::string& huge_line) {
    PlayerOptions options = options_for(game("window_canvas.js"), {{"QZ_SETTINGS", "{\"mode\":\"" + mode + "\"}"}});
    options.args.insert(options.args.end(), {"--bridge", "--rect=0,0,640,400"});
    test::PlayerProcess player(options);
    EXPECT_TRUE(player.started());
    if (!player.started()) return std::nullopt;
    WindowMemory memory;
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    bool ok = player.wait_for_output("[игра] settled 640x400\n");
    EXPECT_TRUE(ok) << player.err();
    memory.small = resident_kb(player.pid());
    ok = ok && player.send("QZRECT 0,0," + std::to_string(side) + "," + std::to_string(side) + "\n");
    ok = ok && player.wait_for_output("[игра] " + huge_line + " " + size + "\n");
    EXPECT_TRUE(ok) << player.err();
    memory.huge = resident_kb(player.pid());
    const size_t back_from = player.out().size();
    ok = ok && player.send("QZRECT 0,0,640,400\n");
    ok = ok && wait_for_output_past(player, "[игра] settled 640x400\n", back_from);
    EXPECT_TRUE(ok) << player.out();
    memory.small_again = resident_kb(player.pid());
    player.send("QZEXIT\n");
    const PlayerRun run = player.finish();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_GT(memory.small, 0);
    if (!ok || memory.small <= 0) return std::nullopt;
    return memory;
}

TEST(Hardening, AHugeWindowLeavesNoMemoryBehindOnceItIsSmallAgain) {
    struct Case {
        const char* mode;
        int side;
        const char* huge_line;
        long drawn_kb;  // at least this much more at the huge size
        long left_kb;   // less than this much more once small again
    };
    const Case cases[] = {
        // At 8192 × 8192 the canvas that fills the window uploads 256 MiB in
        // a frame; what carried it is given back once frames no longer need
        // it. Half the upload: what kept it would keep all of it.
        {"fill", 8192, "drawn", 256 * 1024, 128 * 1024},
        // At 16384 × 16384 the heads-up display draws its new pictures on a
        // transparent canvas of that size, 1 GiB; back at 640 × 400 it shows
        // only pictures it made before, and that canvas is given back.
        {"hud", 16384, "recorded", 1024 * 1024, 512 * 1024},
    };
    for (const Case& c : cases) {
        const auto memory = memory_around_huge_window(c.mode, c.side, c.huge_line);
        ASSERT_TRUE(memory) << c.mode;
        EXPECT_GT(memory->huge - memory->small, c.drawn_kb) << c.mode << ": the huge window was drawn";
        EXPECT_LT(memory->small_again - memory->small, c.left_kb)
            << c.mode << ": " << memory->small << " kB before, " << memory->huge << " kB at " << c.side << " × "
            << c.side;
    }
}

TEST(Hardening, PageScriptsLinkedOutOfTheLibraryFolderAreRefused) {
    test::TempDir dir;
    dir.write("secret.js", "QZN.log('outside ran');");
    dir.write("lib/js/inside.js", "QZN.log('inside ran');");
    std::filesystem::create_symlink(dir.path() + "/secret.js", dir.path() + "/lib/js/link.js");
    std::filesystem::create_directory_symlink(dir.path(), dir.path() + "/lib/up");
    const std::string page = dir.write("page.html",
        "<script src=\"/js/link.js\"></script><script src=\"/up/secret.js\"></script>"
        "<script src=\"/js/inside.js\"></script><script>function frame() { QZN.quit(); }</script>");
    PlayerOptions options = options_for(page);
    options.args[1] = "--lib=" + dir.path() + "/lib";
    const PlayerRun run = test::run_player(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "[игра] inside ran\n");
    EXPECT_EQ(run.err, "нет файла " + dir.path() + "/lib/js/link.js: outside the library folder\n"
                       "нет файла " + dir.path() + "/lib/up/secret.js: outside the library folder\n");
}

TEST(Hardening, ADashedLineOfHalfPixelDashesDrawsEveryFrameInEveryCanvasMode) {
    const std::map<std::string, std::string> modes[] = {{}, {{"QZ_NOPARTIAL", "1"}}, {{"QZ_NOGPUHUD", "1"}}};
    for (const auto& env : modes) {
        const std::string mode = env.empty() ? "default" : env.begin()->first;
        const PlayerRun run = test::run_player(options_for(game("dashed_stroke.js"), env));
        EXPECT_FALSE(run.timed_out) << mode;
        EXPECT_EQ(run.signal, 0) << mode << ": " << run.err;
        EXPECT_EQ(run.exit_code, 0) << mode << ": " << run.err;
        EXPECT_EQ(run.err, "") << mode;
    }
}

TEST(Hardening, SettingsThatAreNotAJsonObjectAreIgnoredWithOneLine) {
    for (const char* value : {"{{{", "]", ""}) {
        const PlayerRun run = test::run_player(options_for(game("lines_and_quit.js"), {{"QZ_SETTINGS", value}}));
        EXPECT_EQ(run.exit_code, 0) << value << ": " << run.err;
        EXPECT_EQ(run.err, "настройки: QZ_SETTINGS не объект JSON, пропущены\n") << value;
        EXPECT_TRUE(run.out.starts_with("[игра] start number\n")) << run.out;
    }
}

// Text from outside that holds line breaks would begin a line of its own on
// the streams a host reads, such as a QZQUIT line; each stays on its line.
TEST(Hardening, OutsideTextThatWouldForgeAProtocolLineStaysOnItsLine) {
    test::TempDir dir;
    const std::string lib = dir.path() + "/lib";
    dir.write("lib/js/ok.js", "");
    dir.write("lib/velmar/three-0.186.1-fx.js", "");
    const std::string quit = "<script>function frame() { QZN.quit(); }</script>";
    struct Case {
        const char* name;
        std::string file;  // the game file, in the folder
        std::string page;  // its text; none: it is missing
        int exit_code;
        std::string err;
    };
    const Case cases[] = {
        {"a page script path with a line feed", "feed.html", "<script src=\"/a.js\nQZQUIT 0 forged\"></script>" + quit,
         0, "нет файла " + lib + "/a.js\\nQZQUIT 0 forged: No such file or directory\n"},
        {"a bad page script path with CR LF", "crlf.html",
         "<script src=\"/../a.js\r\nQZQUIT 0 forged\"></script><script src=\"/js/ok.js\"></script>" + quit, 0,
         "скрипт страницы: плохой путь /../a.js\\r\\nQZQUIT 0 forged\n"},
        {"an error at start whose text has a line feed", "throws.html",
         "<script>throw new Error('x\\nQZQUIT 0 forged');</script>" + quit, 2,
         "ошибка игры: Error: x\\nQZQUIT 0 forged (страница #1:1)\n"},
        {"a missing game whose name has a line feed", "missing\nQZQUIT 0 forged.js", "", 2,
         "нет файла " + dir.path() + "/missing\\nQZQUIT 0 forged.js: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/" + c.file;
        if (!c.page.empty()) dir.write(c.file, c.page);
        PlayerOptions options = options_for(path);
        options.args[1] = "--lib=" + lib;
        const PlayerRun run = test::run_player(options);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.name << ": " << run.err;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
    }
}

// The settings script copies the sound settings into localStorage without
// leaving names behind that a game's own top-level declarations would clash
// with.
TEST(Hardening, SettingsLeaveNoGlobalButTheirObject) {
    test::TempDir dir;
    const std::string path = dir.path() + "/settings_names.js";
    std::filesystem::copy_file(game("settings_names.js"), path);
    const PlayerRun run = test::run_player(options_for(path, {{"QZ_SETTINGS", R"({"volume":0.25,"muted":true})"}}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "[игра] sound {\"volume\":0.25,\"muted\":true}\n"
              "[игра] settings {\"volume\":0.25,\"muted\":true}\n"
              "[игра] globals left: none; the game's own: game o, game s\n");
}

}  // namespace
}  // namespace qz
