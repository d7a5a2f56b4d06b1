/*
 * Checks CodeCache, which keeps compiled script code in a file named from the source text and the
 * engine version. load gives code back only from a file nothing has changed or cut, and
 * from_environment takes its folder from QZ_CODE_CACHE. The last test starts the runtime with one
 * marked script and checks three things: its file is written once, reused on the next start, and
 * replaced when the engine refuses bytes that pass the file's own checks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <v8.h>

#include <filesystem>
#include <fstream>

#include "script/code_cache.h"
#include "support/script_harness.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Opening for both reading and writing changes the one byte in place and keeps the rest of the
// file.
void overwrite(const std::string& path, size_t at, char value) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    file.put(value);
}

TEST(CodeCache, KeepsCodeBySourceAndEngineVersion) {
    const test::TempDir folder;
    const CodeCache cache(folder.path() + "/cache", "10.2");
    EXPECT_FALSE(cache.load("var a = 1;"));
    ASSERT_TRUE(cache.store("var a = 1;", bytes_of("compiled a")));
    EXPECT_EQ(cache.load("var a = 1;"), "compiled a");
    EXPECT_FALSE(cache.load("var a = 2;"));
    // Another engine version reads other files.
    EXPECT_FALSE(CodeCache(folder.path() + "/cache", "11.3").load("var a = 1;"));
    EXPECT_NE(cache.file_for("var a = 1;"), CodeCache(folder.path() + "/cache", "11.3").file_for("var a = 1;"));
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() + "/cache"), {}), 1);
}

TEST(CodeCache, ADamagedOrCutFileIsNotUsed) {
    const test::TempDir folder;
    const CodeCache cache(folder.path(), "10.2");
    const std::string path = cache.file_for("src");
    struct Case {
        const char* name;
        size_t at;  // byte to change, or npos to cut the file after the header
    };
    // The file is stored afresh for each case, since the case before left it damaged. Bytes 0, 9
    // and 20 lie in the parts the case names, and cutting to 16 bytes keeps only the header.
    for (const Case c : {Case{"magic", 0}, Case{"check", 9}, Case{"code", 20}, Case{"cut", std::string::npos}}) {
        ASSERT_TRUE(cache.store("src", bytes_of("some compiled code")));
        if (c.at == std::string::npos) {
            std::filesystem::resize_file(path, 16);
        } else {
            overwrite(path, c.at, '#');
        }
        EXPECT_FALSE(cache.load("src")) << c.name;
    }
}

TEST(CodeCache, AFolderThatCannotBeMadeStoresNothing) {
    const test::TempDir folder;
    const std::string file = folder.write("plain", "not a folder");
    // A path below a regular file cannot become a folder, so the cache reports itself unwritable
    // and store returns false.
    EXPECT_FALSE(CodeCache(file + "/cache", "10.2").writable());
    EXPECT_FALSE(CodeCache(file + "/cache", "10.2").store("src", bytes_of("code")));
    EXPECT_TRUE(CodeCache(folder.path() + "/made/here", "10.2").writable());
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/made/here"));
}

TEST(CodeCache, TheEnvironmentNamesTheFolderOrTurnsTheCacheOff) {
    const test::TempDir folder;
    {
        const test::ScopedEnv set("QZ_CODE_CACHE", folder.path().c_str());
        const auto cache = CodeCache::from_environment("10.2");
        ASSERT_TRUE(cache);
        EXPECT_EQ(std::filesystem::path(cache->file_for("x")).parent_path(), folder.path());
    }
    {
        // An empty value turns the cache off instead of naming the current folder.
        const test::ScopedEnv off("QZ_CODE_CACHE", "");
        EXPECT_FALSE(CodeCache::from_environment("10.2"));
    }
    {
        const test::ScopedEnv unset("QZ_CODE_CACHE", nullptr);
        const auto cache = CodeCache::from_environment("10.2");
        ASSERT_TRUE(cache);
        // With the variable unset, the folder is code-cache beside the running executable, found
        // through /proc/self/exe, which exists on Linux.
        const auto exe = std::filesystem::read_symlink("/proc/self/exe");
        EXPECT_EQ(std::filesystem::path(cache->file_for("x")).parent_path(), exe.parent_path() / "code-cache");
    }
}

// The runtime writes the code of the scripts marked for it, runs them the
// same from the cache, and replaces code that the engine refuses.
TEST(CodeCacheInRuntime, MarkedScriptsAreCachedAndRunTheSameFromTheCache) {
    const test::TempDir folder;
    const test::ScopedEnv set("QZ_CODE_CACHE", folder.path().c_str());
    const std::string kept = "globalThis.twice = function (x) { return 2 * x; };";
    ScriptList scripts = test::with_frame({{"kept.js", kept}, {"game.js", "globalThis.game = 1;"},
                                           {"log.js", "globalThis.show = function () { QZN.log(twice(21)); };"}});
    // The checks below look up the file for kept's source, so index 1 of the list with_frame
    // builds must be kept.js.
    scripts[1].cache_code = true;
    // Uses the runtime's own engine version, so this cache names the same files the runtime reads
    // and writes.
    const CodeCache cache(folder.path(), v8::V8::GetVersion());
    ino_t written = 0;
    for (int run = 0; run < 2; ++run) {
        auto runtime = test::start_runtime(scripts);
        EXPECT_NE(test::logged_by(*runtime, "show").find("42"), std::string::npos) << run;
        // Code that the engine took is not written again.
        struct stat file {};
        ASSERT_EQ(stat(cache.file_for(kept).c_str(), &file), 0);
        // An equal inode across both runs is taken to mean the file was not written again.
        if (run == 0) written = file.st_ino;
        EXPECT_EQ(file.st_ino, written);
    }
    // Only the marked script has a file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    ASSERT_TRUE(cache.load(kept));

    // Code with a whole file but no sense in it is refused by the engine and
    // written anew.
    ASSERT_TRUE(cache.store(kept, bytes_of("not code at all, but checked")));
    auto runtime = test::start_runtime(scripts);
    EXPECT_NE(test::logged_by(*runtime, "show").find("42"), std::string::npos);
    const auto rewritten = cache.load(kept);
    ASSERT_TRUE(rewritten);
    EXPECT_NE(*rewritten, "not code at all, but checked");
}

}  // namespace
}  // namespace qz
