// The browser environment in the real player: the default three.js game
// starts and keeps running, and localStorage reaches the store file and
// comes back in the next run.

#include <gtest/gtest.h>

#include <filesystem>

#include "../e2e/game_files.h"
#include "support/file_text.h"
#include "support/player_run.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::file_text;
using test::options_for;
using test::PlayerOptions;
using test::PlayerRun;

// No game path is given, so the player runs its default game until the 8-second limit stops it. A
// run that exits by itself fails here, and neither output stream may hold the error markers
// checked below.
TEST(DefaultGame, StartsAndRunsUntilItIsStopped) {
    PlayerOptions options;
    options.time_limit_seconds = 8;
    PlayerRun run = test::run_player(options);
    EXPECT_TRUE(run.timed_out) << "exit " << run.exit_code << ": " << run.err;
    EXPECT_EQ(run.err.find("ошибка"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("error:"), std::string::npos) << run.out;
}

TEST(LocalStorageInThePlayer, ReachesTheStoreFileAndComesBackInTheNextRun) {
    // The store behaviour must come out the same with empty settings and with mode close.
    for (const char* settings : {"{}", "{\"mode\":\"close\"}"}) {
        SCOPED_TRACE(settings);
        test::TempDir dir;
        const std::string game = dir.path() + "/local_storage.js";
        std::filesystem::copy_file(test::game("local_storage.js"), game);
        // The settings reach the player through the QZ_SETTINGS environment variable.
        const auto env = std::map<std::string, std::string>{{"QZ_SETTINGS", settings}};

        PlayerRun first = test::run_player(options_for(game, env));
        EXPECT_EQ(first.exit_code, 0) << first.err;
        EXPECT_EQ(first.out, "[игра] run 1 Ира\n");
        // The store file sits beside the game copy, named after the game with .store.json.
        EXPECT_EQ(file_text(dir.path() + "/local_storage.store.json"), R"({"runs":"1","name":"Ира"})");

        PlayerRun second = test::run_player(options_for(game, env));
        EXPECT_EQ(second.exit_code, 0) << second.err;
        EXPECT_EQ(second.out, "[игра] run 2 Ира\n");
        EXPECT_EQ(file_text(dir.path() + "/local_storage.store.json"), R"({"runs":"2","name":"Ира"})");
        // After each run, no .part file of the store may remain beside it.
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/local_storage.store.part"));
    }
}

TEST(LocalStorageInThePlayer, KeepsItemsWrittenAsPropertiesForTheNextRun) {
    test::TempDir dir;
    const std::string game = dir.path() + "/property_storage.js";
    std::filesystem::copy_file(test::game("property_storage.js"), game);

    // The first run writes an item through property assignment. The second run's output must
    // differ, showing the item came back from the store file.
    PlayerRun first = test::run_player(options_for(game));
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.out, "[игра] best false undefined false []\n");
    EXPECT_EQ(file_text(dir.path() + "/property_storage.store.json"), R"({"best":"42"})");

    PlayerRun second = test::run_player(options_for(game));
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(second.out, "[игра] best true string true [\"best\"]\n");
}

TEST(LocalStorageInThePlayer, StartsEmptyFromAStoreThatIsNoJsonObjectAndReplacesIt) {
    test::TempDir dir;
    const std::string game = dir.path() + "/local_storage.js";
    std::filesystem::copy_file(test::game("local_storage.js"), game);
    // The store file holds text that is not valid JSON before the game runs.
    dir.write("local_storage.store.json", "[broken");
    PlayerRun run = test::run_player(options_for(game));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The warning must be the very first output, at offset 0. The game then counts from 1 as if
    // the store were empty, and the file is rewritten.
    EXPECT_EQ(run.out.find("[игра] warn: localStorage: SyntaxError"), 0u) << run.out;
    EXPECT_NE(run.out.find("[игра] run 1 Ира\n"), std::string::npos) << run.out;
    EXPECT_EQ(file_text(dir.path() + "/local_storage.store.json"), R"({"runs":"1","name":"Ира"})");
}

}  // namespace
}  // namespace qz
