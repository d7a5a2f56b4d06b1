// The store file: what loading makes of files that are not a store the
// player wrote, and what a failed save leaves behind.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "script/store.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::file_text;

// Counts the entries directly in folder whose name contains ".bad" anywhere, so
// game.store.json.bad counts. Subfolders are not searched, and directory_iterator throws if the
// folder is missing.
size_t bad_copies(const std::string& folder) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".bad") != std::string::npos) ++count;
    }
    return count;
}

// Each test gets a fresh temporary folder and points the store at dir/game.js, and the store is
// then expected at dir/game.store.json. TearDown clears the path again so this setting does not
// carry into the next test.
class StoreTest : public testing::Test {
protected:
    test::TempDir dir;
    // Declared after dir, so dir is already constructed and its path is ready when this
    // initializer runs.
    std::string store = dir.path() + "/game.store.json";

    void SetUp() override { init_store_path(dir.path() + "/game.js"); }
    void TearDown() override { init_store_path(""); }

    // Loads the store, answering the text and what went to standard error.
    std::pair<std::string, std::string> load() {
        // Capture starts before load_store so its messages land in the second member;
        // GetCapturedStderr ends the capture.
        testing::internal::CaptureStderr();
        std::string text = load_store();
        return {text, testing::internal::GetCapturedStderr()};
    }
};

// Each case uses its own folder and points the store there, so the .bad count covers only that
// case. Opening a FIFO for reading waits for a writer and /dev/zero never ends, so these must be
// refused before any read.
TEST_F(StoreTest, OnlyARegularFileIsReadAndNeverPastTheSizeLimit) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        const char* reason;
    };
    // The oversized text is store_size_limit letters plus eight bytes of JSON around them. It
    // passes the limit by eight while still being a JSON object, so only its size can make it
    // unreadable.
    const Case cases[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "not a regular file"},
        {"link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "not a regular file"},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "not a regular file"},
        {"oversized file",
         [](const std::string& path) { std::ofstream(path) << "{\"a\":\"" << std::string(store_size_limit, 'x') << "\"}"; },
         "longer than 1000000 bytes"},
    };
    for (const Case& c : cases) {
        test::TempDir folder;
        init_store_path(folder.path() + "/game.js");
        const std::string path = folder.path() + "/game.store.json";
        c.make(path);
        const auto [text, err] = load();
        EXPECT_EQ(text, "") << c.name;
        // starts_with leaves room for text after the reason. Only the regular oversized file gets
        // a .bad copy.
        EXPECT_TRUE(err.starts_with("хранилище: файл " + path + " не читается (" + c.reason + ")")) << err;
        // Only a regular file is copied aside.
        EXPECT_EQ(bad_copies(folder.path()), std::string_view(c.name) == "oversized file" ? 1u : 0u) << c.name;
    }
}

TEST_F(StoreTest, ATextThatIsNotTheStoresJsonIsCopiedAsideOncePerRun) {
    const std::string truncated = "{\"best\":\"12";
    std::ofstream(store) << truncated;
    for (int i = 0; i < 50; ++i) {
        const auto [text, err] = load();
        EXPECT_EQ(text, truncated) << "the text is answered as it is";
        // Only the first of the 50 loads reports and makes the copy; the 49 later loads are silent
        // but still answer the text.
        EXPECT_EQ(err, i == 0 ? "хранилище: файл " + store + " не читается (not a JSON object), копия в " + store +
                                    ".bad\n"
                              : "");
    }
    EXPECT_EQ(bad_copies(dir.path()), 1u);
    EXPECT_EQ(file_text(store + ".bad"), truncated);
}

TEST_F(StoreTest, JsonObjectsArraysAndAnEmptyFileAreLoadedWithoutALine) {
    for (const char* content : {"{\"a\":\"1\"}", " [\"x\"] ", ""}) {
        std::ofstream(store) << content;
        const auto [text, err] = load();
        EXPECT_EQ(text, content);
        EXPECT_EQ(err, "") << content;
    }
    EXPECT_EQ(bad_copies(dir.path()), 0u);
}

TEST_F(StoreTest, AStoreThatCouldNotBeOpenedIsNotReplacedByThatRunsSaves) {
    const std::string kept = "{\"best\":\"12\"}";
    std::ofstream(store) << kept;
    // Every descriptor taken while the store is loaded.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit low = limit;
    low.rlim_cur = 64;
    // Only the soft limit drops to 64, so descriptors run out quickly; the hard limit is kept, so
    // the old soft limit can be set back below.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    testing::internal::CaptureStderr();
    std::vector<int> taken;
    // dup copies standard error until no descriptor is left, so the store's own open fails with
    // EMFILE. Capture was started first, so its redirection already has its descriptors.
    for (int fd; (fd = ::dup(2)) >= 0;) taken.push_back(fd);
    const std::string text = load_store();
    for (const int fd : taken) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "");
    EXPECT_EQ(err, "хранилище: файл " + store + " не читается (Too many open files)\n");

    // A store that could not be read is not overwritten in this run. Every save fails, and only
    // the first one says why.
    for (int i = 0; i < 3; ++i) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(save_store("{}"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  i == 0 ? "хранилище: файл " + store + " не прочитан, сохранения этого запуска его не заменят\n" : "");
    }
    EXPECT_EQ(file_text(store), kept);

    // The next run reads it and saves again.
    init_store_path(dir.path() + "/game.js");
    // Setting the path again begins a new run: the refusal is gone and the kept text is read.
    EXPECT_EQ(load().first, kept);
    EXPECT_TRUE(save_store("{}"));
    EXPECT_EQ(file_text(store), "{}");
}

// A non-empty folder at the store path makes renaming the temporary game.store.part over it fail.
// The save must then delete the temporary file and leave the folder as it was.
TEST_F(StoreTest, AFailedRenameRemovesTheTemporaryFile) {
    std::filesystem::create_directories(store + "/inside");
    EXPECT_FALSE(save_store("{}"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/game.store.part"));
    EXPECT_TRUE(std::filesystem::is_directory(store));
}

// The save must not write through a symlink at the temporary path: its target keeps its text, and
// symlink_status shows the store itself is a regular file rather than the link.
TEST_F(StoreTest, ASaveWritesANewFileWhateverStandsAtTheTemporaryPath) {
    const std::string target = dir.path() + "/elsewhere.txt";
    std::ofstream(target) << "untouched";
    std::filesystem::create_symlink(target, dir.path() + "/game.store.part");
    EXPECT_TRUE(save_store("{\"a\":\"1\"}"));
    EXPECT_EQ(file_text(target), "untouched");
    EXPECT_EQ(file_text(store), "{\"a\":\"1\"}");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(store)));
}

}  // namespace
}  // namespace qz
