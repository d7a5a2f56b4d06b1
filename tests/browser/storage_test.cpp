// localStorage: its map, its load from the store text at start-up, and its
// saves at most once per second of the player clock; sessionStorage beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "browser_session.h"
#include "script/store.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::file_text;
using test::BrowserSession;
using test::SessionOptions;

TEST(LocalStorage, HoldsTextsUnderAnyKey) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // Values are stored as their string forms, so 5 becomes "5". __proto__ and toString are kept
    // as ordinary keys, while hasOwnProperty, never set, reads as missing.
    session.run(
        "localStorage.setItem('n', 5);"
        "localStorage.setItem('flag', true);"
        "localStorage.setItem('__proto__', 'plain key');"
        "localStorage.setItem('toString', 'also plain');");
    const struct {
        const char* expression;
        const char* json;
    } cases[] = {
        {"localStorage.getItem('n')", R"("5")"},
        {"localStorage.getItem('flag')", R"("true")"},
        {"localStorage.getItem('missing')", "null"},
        {"localStorage.getItem('__proto__')", R"("plain key")"},
        {"localStorage.getItem('toString')", R"("also plain")"},
        {"localStorage.getItem('hasOwnProperty')", "null"},
        {"localStorage.length", "4"},
        {"localStorage.key(4)", "null"},
        {"localStorage.key(-1)", "null"},
        {"(localStorage.removeItem('n'), [localStorage.getItem('n'), localStorage.length])", "[null,3]"},
        {"(localStorage.clear(), [localStorage.length, localStorage.key(0)])", "[0,null]"},
    };
    for (const auto& c : cases) EXPECT_EQ(session.value(c.expression), c.json) << c.expression;
}

TEST(LocalStorage, KeysComeInIndexOrderThenInsertionOrder) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // Keys that are array indices come first in ascending numeric order, so "2" comes before "10".
    // The rest follow in insertion order, and "-1", not an index, goes last.
    session.run("for (const k of ['b', '10', 'a', '2', '-1']) localStorage.setItem(k, 'v');");
    EXPECT_EQ(session.value("Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i))"),
              R"(["2","10","b","a","-1"])");
}

TEST(SessionStorage, IsSeparateAndNeverSaved) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    session.run("sessionStorage.setItem('s', 1); sessionStorage.setItem('t', 2);");
    EXPECT_EQ(session.value("[sessionStorage.getItem('s'), sessionStorage.length, localStorage.getItem('s')]"),
              R"(["1",2,null])");
    // Even past a second of clock and with a forced flush, sessionStorage items never produce a
    // save.
    session.frame_at_clock(5000);
    session.call("__flushStore", {1.0});
    EXPECT_EQ(session.value("__seen.saves"), "[]");
}

TEST(StoreLoad, TakesAJsonObjectOrArrayAndWarnsAboutAnythingElse) {
    const struct {
        const char* store;
        const char* contents;  // every key with its value
        const char* warning;   // a text the log holds, or "" for no warning
    } cases[] = {
        {R"({"best":"12","name":"Ира"})", R"([["best","12"],["name","Ира"]])", ""},
        {R"(["x","y"])", R"([["0","x"],["1","y"]])", ""},
        {R"({"__proto__":"p"})", R"([["__proto__","p"]])", ""},
        {"", "[]", ""},
        {"{broken", "[]", "[игра] warn: localStorage: SyntaxError: "},
        {"5", "[]", "[игра] warn: localStorage: TypeError: в хранилище не объект JSON"},
        {"null", "[]", "[игра] warn: localStorage: TypeError: в хранилище не объект JSON"},
    };
    for (const auto& c : cases) {
        SessionOptions options;
        // The setup JSON carries the store text that localStorage loads when the session starts.
        options.setup = nlohmann::json{{"store", c.store}}.dump();
        BrowserSession session(options);
        ASSERT_TRUE(session.ok());
        EXPECT_EQ(session.value("Array.from({ length: localStorage.length }, (_, i) => "
                                "[localStorage.key(i), localStorage.getItem(localStorage.key(i))])"),
                  c.contents)
            << c.store;
        if (*c.warning) {
            EXPECT_NE(session.log().find(c.warning), std::string::npos) << session.log();
        } else {
            EXPECT_EQ(session.log().find("warn:"), std::string::npos) << session.log();
        }
    }
}

TEST(StoreSave, HappensAtMostOncePerSecondOfThePlayerClock) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    session.run("localStorage.setItem('a', 1)");
    // No save happens at 0 or 999. The first comes at 1000, recorded as [clock, JSON text].
    session.frame_at_clock(0);
    session.frame_at_clock(999);
    EXPECT_EQ(session.value("__seen.saves"), "[]");
    session.frame_at_clock(1000);
    EXPECT_EQ(session.value("__seen.saves"), R"([[1000,"{\"a\":\"1\"}"]])");

    // Two changes within the next second: one save, 1000 ms after the first.
    session.run("localStorage.setItem('b', 2)");
    // Changes at 1200 and before 1999 are held until 2000, one second after the last save. They
    // then go out in one save with b at its latest value, 3. The frame at 9000 adds nothing
    // because nothing changed.
    session.frame_at_clock(1200);
    session.run("localStorage.setItem('b', 3)");
    session.frame_at_clock(1999);
    EXPECT_EQ(session.value("__seen.saves.length"), "1");
    session.frame_at_clock(2000);
    session.frame_at_clock(9000);
    EXPECT_EQ(session.value("__seen.saves"), R"([[1000,"{\"a\":\"1\"}"],[2000,"{\"a\":\"1\",\"b\":\"3\"}"]])");
}

TEST(StoreSave, IsForcedByCloseAndByTheFinalFlush) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    session.run("localStorage.setItem('level', 4)");
    session.frame_at_clock(10);
    // close forces a save at the current clock, 10, and records one quit with no arguments.
    session.run("close()");
    EXPECT_EQ(session.value("[__seen.saves, __seen.quits]"), R"([[[10,"{\"level\":\"4\"}"]],[[]]])");

    session.run("localStorage.removeItem('level')");
    // __flushStore with 1 forces a save even though the clock is still 10.
    session.call("__flushStore", {1.0});
    EXPECT_EQ(session.value("__seen.saves[1]"), R"([10,"{}"])");
    // Nothing changed since: no save, forced or not.
    session.call("__flushStore", {1.0});
    session.frame_at_clock(60000);
    EXPECT_EQ(session.value("__seen.saves.length"), "2");
}

TEST(StoreSave, ThatFailedIsTriedAgainASecondLater) {
    // saveAnswer 0 makes every save report failure, so the changes stay unsaved.
    BrowserSession session(test::with_setup(R"({"saveAnswer": 0})"));
    ASSERT_TRUE(session.ok());
    session.run("localStorage.setItem('a', 1)");
    session.frame_at_clock(1000);
    // After the failure at 1000, no retry comes at 1500. The next attempt waits until 2000, and a
    // forced flush makes a third attempt.
    session.frame_at_clock(1500);
    EXPECT_EQ(session.value("__seen.saves.length"), "1");
    session.frame_at_clock(2000);
    EXPECT_EQ(session.value("__seen.saves.map((s) => s[0])"), "[1000,2000]");
    session.call("__flushStore", {1.0});
    EXPECT_EQ(session.value("__seen.saves.length"), "3");
}

TEST(StoreSave, TakesItemsWrittenAndDeletedAsProperties) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // Property assignment and delete act like setItem and removeItem. The deleted key never
    // reaches the save.
    session.run("localStorage.best = 42; localStorage.gone = 'x'; delete localStorage.gone;");
    session.frame_at_clock(1000);
    EXPECT_EQ(session.value("__seen.saves"), R"([[1000,"{\"best\":\"42\"}"]])");
    session.run("delete localStorage.best");
    session.call("__flushStore", {1.0});
    EXPECT_EQ(session.value("__seen.saves[1]"), R"([1000,"{}"])");
    // A value without a text form fails as setItem fails, and stores nothing.
    for (const std::string write : {"setItem('bad', { toString() { throw new Error('no text'); } })",
                                    "bad = { toString() { throw new Error('no text'); } }"}) {
        // The error thrown by toString propagates to the caller in both forms of write.
        EXPECT_EQ(session.value("(() => { try { localStorage." + write + "; } catch (e) { return String(e); } })()"),
                  R"("Error: no text")")
            << write;
    }
    EXPECT_EQ(session.value("[localStorage.length, 'bad' in localStorage]"), "[0,false]");
}

TEST(StoreFile, KeepsLocalStorageFromOneRuntimeToTheNext) {
    test::TempDir dir;
    // The store path is set from the game path, so the file becomes game.store.json. Resetting it
    // to "" at the end keeps later tests off this directory.
    init_store_path(dir.path() + "/game.js");
    {
        // realStore makes the session read and write the actual file instead of recording saves.
        // The first session's scope ends before the file is read.
        BrowserSession first(test::with_setup(R"({"realStore": true})"));
        ASSERT_TRUE(first.ok());
        first.run("localStorage.setItem('best', 1234); localStorage.setItem('name', 'Ира «ёж»')");
        first.call("__flushStore", {1.0});
    }
    EXPECT_EQ(file_text(dir.path() + "/game.store.json"), R"({"best":"1234","name":"Ира «ёж»"})");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/game.store.part"));
    {
        BrowserSession second(test::with_setup(R"({"realStore": true})"));
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(second.value("[localStorage.getItem('best'), localStorage.getItem('name'), localStorage.length]"),
                  R"(["1234","Ира «ёж»",2])");
    }
    init_store_path("");
}

}  // namespace
}  // namespace qz
