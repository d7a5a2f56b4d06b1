/*
 * Tests build_script_list, which returns the ordered, named sources to run: built-in scripts, the
 * three.js file and then either the game script or, for a lower-case .html page, its styles and
 * scripts. Environment switches insert one-line scripts or change the folders used. CleanEnv
 * unsets them for each fixture, and the ScopedEnv objects restore them on scope exit. A missing
 * game or three.js file fails the whole list with an error text, while a page script that cannot
 * be loaded is printed to stderr and skipped. Also tested are the helpers for the settings script,
 * `src` values and page paths.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "script/store.h"
#include "shell/script_list.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Keeps only the names, so whole lists can be compared in order.
std::vector<std::string> names_of(const ScriptList& list) {
    std::vector<std::string> names;
    for (const ScriptSource& entry : list) names.push_back(entry.name);
    return names;
}

// Clears every switch that changes the list.
struct CleanEnv {
    ScopedEnv inspect{"QZ_INSPECT", nullptr};
    ScopedEnv fpslog{"QZ_FPSLOG", nullptr};
    ScopedEnv settings{"QZ_SETTINGS", nullptr};
    ScopedEnv three{"QZ_THREE", nullptr};
    ScopedEnv lib{"QZ_LIB", nullptr};
};

// Members are built in declaration order: the environment is cleared and the folder exists before
// the writes. `write` returns the full path, which becomes the game's name.
class ScriptListTest : public testing::Test {
protected:
    CleanEnv env;
    TempDir dir;
    // Written where the list looks for three.js inside the library folder.
    std::string three = dir.write("lib/velmar/three-0.186.1-fx.js", "var THREE = {};");
    std::string game = dir.write("game.js", "var game = 1;");
    std::string library = dir.path() + "/lib";
};

// In script mode the game entry is named by the path as passed. Index 4 is the three.js entry,
// loaded from the library file.
TEST_F(ScriptListTest, ScriptModeOrderWithoutSwitches) {
    auto list = build_script_list(game, library, false);
    ASSERT_TRUE(list.ok()) << list.error();
    EXPECT_EQ(names_of(*list), (std::vector<std::string>{"prelude.js", "dom.js", "layout.js", "audio.js", "three.js",
                                                          "three_native.js", game}));
    EXPECT_EQ(list->at(4).source, "var THREE = {};");
    EXPECT_EQ(list->back().source, "var game = 1;");
}

// Three switches plus a true third argument add four one-line scripts, each at a fixed place.
// inspect.js comes first, prof.js and fallback.js come after prelude.js, and settings.js comes
// after dom.js.
TEST_F(ScriptListTest, EverySwitchAddsItsOneLineScriptInPlace) {
    ScopedEnv inspect("QZ_INSPECT", "9229");
    ScopedEnv fpslog("QZ_FPSLOG", "");
    ScopedEnv settings("QZ_SETTINGS", R"({"volume":0.5,"muted":true})");
    auto list = build_script_list(game, library, true);
    ASSERT_TRUE(list.ok()) << list.error();
    EXPECT_EQ(names_of(*list),
              (std::vector<std::string>{"inspect.js", "prelude.js", "prof.js", "fallback.js", "dom.js", "settings.js",
                                        "layout.js", "audio.js", "three.js", "three_native.js", game}));
    // The inspector port value does not appear in the script; only a flag is set.
    EXPECT_EQ(list->at(0).source, "globalThis.__QZ_INSPECT = 1;");
    EXPECT_EQ(list->at(2).source, "globalThis.__QZ_PROF = 1;");
    EXPECT_EQ(list->at(3).source, "globalThis.__QZ_FALLBACK = 1;");
    // The settings JSON is embedded as it stands, then volume and muted are merged into the stored
    // sound settings inside a try block, so a storage error is swallowed.
    EXPECT_TRUE(list->at(5).source.starts_with(
        R"(window.__QZ_SETTINGS = {"volume":0.5,"muted":true}; (function () { try {)"));
    EXPECT_TRUE(list->at(5).source.ends_with("localStorage.getItem('quzelle.sound') || '{}'); o.volume = s.volume; "
                                             "o.muted = !!s.muted; localStorage.setItem('quzelle.sound', "
                                             "JSON.stringify(o)); } } catch (e) {} })();"));
}

// A JSON object of exactly `size` bytes.
std::string object_of_size(size_t size) { return "{\"a\":\"" + std::string(size - 8, 'a') + "\"}"; }

// object_of_size(1999) is 6 framing bytes plus 1991 letters plus 2, so 1999 bytes in all. The
// limit therefore accepts 1999 and refuses 2000. Single quotes, non-ASCII keys and trailing code
// are refused. Underscores, hyphens, arrays and decimals pass.
TEST(SettingsScript, AcceptsOnlySmallPlainValues) {
    EXPECT_TRUE(settings_script(object_of_size(1999)).has_value());
    EXPECT_FALSE(settings_script(object_of_size(2000)).has_value());
    EXPECT_FALSE(settings_script("{'a':1}").has_value());
    EXPECT_FALSE(settings_script("{\"имя\":1}").has_value());
    EXPECT_FALSE(settings_script("{\"a\":1};alert(1)").has_value());
    EXPECT_TRUE(settings_script("{\"a_b-c\": [1.5, 2]}").has_value());
}

// Values that pass the character filter but are not one JSON object print exactly one line each.
// Surrounding spaces are accepted, and a filter refusal prints nothing.
TEST(SettingsScript, AValueThatIsNotAJsonObjectIsIgnoredWithOneLine) {
    for (const char* value : {"{{{", "]", "", "[1, 2]", "12", "{\"a\":1}}", "{\"a\":}"}) {
        // Capture restarts for each value, so each value must print exactly one line on its own.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(settings_script(value).has_value()) << value;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "настройки: QZ_SETTINGS не объект JSON, пропущены\n")
            << value;
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(settings_script(" {\"mode\": \"x\"} ").has_value());
    EXPECT_FALSE(settings_script("{'a':1}").has_value());  // refused by the character filter, silently
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// QZ_THREE overrides the library path. A missing file fails the list with the path and the
// system's error text.
TEST_F(ScriptListTest, ThreePathFromTheEnvironmentTheLibraryOrTheDefault) {
    {
        ScopedEnv three_env("QZ_THREE", (dir.path() + "/missing-three.js").c_str());
        auto list = build_script_list(game, library, false);
        ASSERT_FALSE(list.ok());
        EXPECT_EQ(list.error(), "нет файла " + dir.path() + "/missing-three.js: No such file or directory");
    }
    // The default folder is relative to the working folder.
    const auto working = std::filesystem::current_path();
    // The working folder moves to lib, so the default relative path resolves to lib/lib/… and is
    // missing. That makes the error show the default path itself.
    std::filesystem::current_path(dir.path() + "/lib");
    auto without_library = build_script_list(game, std::nullopt, false);
    // Restored before any ASSERT, because an early return would leave the process in the temporary
    // folder.
    std::filesystem::current_path(working);
    ASSERT_FALSE(without_library.ok());
    EXPECT_EQ(without_library.error(), "нет файла lib/velmar/three-0.186.1-fx.js: No such file or directory");
    // A missing game file fails the same way.
    auto missing_game = build_script_list(dir.path() + "/nope.js", library, false);
    ASSERT_FALSE(missing_game.ok());
    EXPECT_EQ(missing_game.error(), "нет файла " + dir.path() + "/nope.js: No such file or directory");
}

// The page check is case-sensitive, so page.HTML is taken as a plain script and becomes the last
// entry under its own path.
TEST_F(ScriptListTest, AnUpperCaseHtmlNameIsAScript) {
    const std::string page = dir.write("page.HTML", "<script>var a;</script>");
    auto list = build_script_list(page, library, false);
    ASSERT_TRUE(list.ok()) << list.error();
    EXPECT_EQ(list->back().name, page);
}

TEST_F(ScriptListTest, VerbatimGamePathIsUsedWithoutItsPrefixAlsoForTheStore) {
    auto list = build_script_list("\\\\?\\" + game, library, false);
    ASSERT_TRUE(list.ok()) << list.error();
    EXPECT_EQ(list->back().name, game);
    EXPECT_EQ(store_path(), dir.path() + "/game.store.json");
}

// Page mode keeps the first four built-ins and then the page entries. Both style blocks go into
// one page.css. Inline scripts are numbered in order. `src` scripts are named by path without
// host, query or fragment. Relative, `..` and drive paths are rejected and missing files are
// skipped. The unterminated final script is dropped.
TEST_F(ScriptListTest, PageModeStylesAndScripts) {
    dir.write("lib/js/app.js", "var app = 1;");
    dir.write("lib/other/app2.js", "var app2 = 1;");
    for (const char* name : {"b", "c", "d", "e", "f"}) dir.write(std::string("lib/js/") + name + ".js", name);
    const std::string page = dir.write("index.html",
        "<html><style>a { color: \"red\" }\\</style><stylesheet>b{}</style>"
        "<script>var one;</script>"
        "<script type=\"x\" src=\"/js/app.js\"></script>"
        "<script src=\"https://cdn.example/other/app2.js\"></script>"
        "<script>var two;</script>"
        "<script src='/js/b.js'></script>"
        "<script src=/js/c.js defer></script>"
        "<script src=\"/js/d.js?v=3\"></script>"
        "<script src='https://cdn.example/js/e.js?from=http://x/y.js#top'></script>"
        "<script src=/js/f.js#top></script>"
        "<script src=\"js/relative.js\"></script>"
        "<script src='js/relative.js?v=1'></script>"
        "<script src=\"/js/../secret.js\"></script>"
        "<script src=/js/..></script>"
        "<script src=\"http://host/c:/x.js\"></script>"
        "<script src=\"/vendor/three-0.1.js\"></script>"
        "<script src=\"/gone.js\"></script>"
        "<script>var unterminated;");
    // Loading errors go to stderr rather than failing the list, so they are captured to check
    // them.
    testing::internal::CaptureStderr();
    auto list = build_script_list(page, library, false);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(list.ok()) << list.error();
    const std::vector<std::string> names = names_of(*list);
    // Skips the four built-ins that come before the page's own entries.
    const std::vector<std::string> page_names(names.begin() + 4, names.end());
    EXPECT_EQ(page_names, (std::vector<std::string>{"page.css", "страница #1", "/js/app.js", "/other/app2.js",
                                                    "страница #2", "/js/b.js", "/js/c.js", "/js/d.js", "/js/e.js",
                                                    "/js/f.js", "three_native.js"}));
    // Quotes and backslashes are escaped for a JavaScript string, and each style block ends with a
    // newline. The trailing backslash of the first block therefore becomes `\\\n`.
    EXPECT_EQ(list->at(4).source, "if (globalThis.__cssAdd) __cssAdd(\"a { color: \\\"red\\\" }\\\\\\nb{}\\n\");");
    EXPECT_EQ(list->at(5).source, "var one;");
    EXPECT_EQ(list->at(6).source, "var app = 1;");
    // Entries 9 to 13 hold b to f, so all five quoting, query and fragment forms load in page
    // order.
    EXPECT_EQ(list->at(9).source + list->at(10).source + list->at(11).source + list->at(12).source +
                  list->at(13).source,
              "bcdef");
    // Each bad tag is reported once, which is why relative.js appears twice. Missing files are
    // reported with their path under the library folder.
    EXPECT_EQ(errors,
              "скрипт страницы: плохой путь js/relative.js\n"
              "скрипт страницы: плохой путь js/relative.js\n"
              "скрипт страницы: плохой путь /js/../secret.js\n"
              "скрипт страницы: плохой путь /js/..\n"
              "скрипт страницы: плохой путь /c:/x.js\n"
              "нет файла " + library + "/vendor/three-0.1.js: No such file or directory\n"
              "нет файла " + library + "/gone.js: No such file or directory\n");
}

TEST_F(ScriptListTest, PageBaseFolderFallsBackToTheEnvironment) {
    dir.write("elsewhere/s.js", "var s;");
    const std::string page = dir.write("p.html", "<script src=\"/s.js\"></script>");
    ScopedEnv lib_env("QZ_LIB", (dir.path() + "/elsewhere").c_str());
    auto list = build_script_list(page, std::nullopt, false);
    ASSERT_TRUE(list.ok()) << list.error();
    EXPECT_EQ(list->back().name, "/s.js");
    auto no_styles = build_script_list(page, library, false);
    for (const ScriptSource& entry : *no_styles) EXPECT_NE(entry.name, "page.css");
}

// A link is followed only if its target stays inside the library folder, whether the link is
// absolute, relative or a folder link. A link to a file inside is read through. Five entries means
// the four built-ins plus that one script.
TEST_F(ScriptListTest, PageScriptsReachedThroughLinksMustStayInsideTheLibraryFolder) {
    dir.write("secret.js", "var secret;");
    dir.write("outside/deep.js", "var deep;");
    dir.write("lib/js/real.js", "var real;");
    // An absolute link straight to a file outside the library.
    std::filesystem::create_symlink(dir.path() + "/secret.js", library + "/js/file-link.js");
    // A relative link that climbs out with `..`.
    std::filesystem::create_symlink("../../secret.js", library + "/js/relative-link.js");
    // A folder link, so the file inside it resolves outside.
    std::filesystem::create_directory_symlink(dir.path() + "/outside", library + "/folder-link");
    // Points at a file in the same folder, so it stays inside.
    std::filesystem::create_symlink("real.js", library + "/js/inner-link.js");
    const std::string page = dir.write("links.html",
        "<script src=\"/js/file-link.js\"></script><script src=\"/js/relative-link.js\"></script>"
        "<script src=\"/folder-link/deep.js\"></script><script src=\"/js/inner-link.js\"></script>");
    testing::internal::CaptureStderr();
    auto list = build_script_list(page, library, false);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(list.ok()) << list.error();
    EXPECT_EQ(list->back().name, "/js/inner-link.js");
    EXPECT_EQ(list->back().source, "var real;");
    EXPECT_EQ(list->size(), 5u);
    EXPECT_EQ(errors,
              "нет файла " + library + "/js/file-link.js: outside the library folder\n"
              "нет файла " + library + "/js/relative-link.js: outside the library folder\n"
              "нет файла " + library + "/folder-link/deep.js: outside the library folder\n");
}

// Both an empty QZ_LIB with no argument and an empty argument with QZ_LIB unset fall back to the
// relative default "lib". The absolute `src` then resolves under lib in the working folder and is
// missing.
TEST_F(ScriptListTest, AnEmptyLibraryFolderCountsAsNoneGiven) {
    // With an empty folder, "/<absolute path>" would be read as it stands.
    const std::string outside = dir.write("outside.js", "var outside;");
    const std::string page = dir.write("empty-lib.html", "<script src=\"" + outside + "\"></script>");
    const auto working = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    for (int from_environment = 0; from_environment < 2; ++from_environment) {
        ScopedEnv lib_env("QZ_LIB", from_environment ? "" : nullptr);
        testing::internal::CaptureStderr();
        auto list = build_script_list(page, from_environment ? std::nullopt : std::optional<std::string>(""), false);
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(list.ok()) << list.error();
        EXPECT_EQ(list->size(), 4u) << "only the embedded scripts";
        EXPECT_EQ(errors, "нет файла lib" + outside + ": No such file or directory\n");
    }
    // Script mode: the three.js file is looked up in the default folder.
    auto script_mode = build_script_list(game, std::optional<std::string>(""), false);
    // Restored before the assertion for the same early-return reason.
    std::filesystem::current_path(working);
    ASSERT_TRUE(script_mode.ok()) << script_mode.error();
    EXPECT_EQ(script_mode->at(4).source, "var THREE = {};");
}

// Double, single or no quotes are accepted, and an unquoted value ends at whitespace. An unclosed
// quote runs to the end, and an empty quoted value gives an empty string. A space after `=` voids
// that attribute, so a later `src` is used.
TEST(ScriptSrcValue, IsQuotedEitherWayOrUnquoted) {
    const struct {
        const char* attributes;
        std::optional<std::string_view> value;  // none: an inline script
    } cases[] = {
        {" src=\"/a.js\"", "/a.js"},
        {" src='/a.js'", "/a.js"},
        {" src=/a.js", "/a.js"},
        {" async src=/a.js\tdefer", "/a.js"},
        {" src=\"it's.js\" x", "it's.js"},
        {" src='say \"hi\".js'", "say \"hi\".js"},
        {" src='/open.js", "/open.js"},
        {" src=\"\"", ""},
        {" type=\"module\"", std::nullopt},
        {" src=", std::nullopt},
        {" src= \"/a.js\"", std::nullopt},
        {" src= \"/a.js\" src='/b.js'", "/b.js"},
    };
    for (const auto& c : cases) EXPECT_EQ(script_src_value(c.attributes), c.value) << c.attributes;
}

// A full URL loses its scheme and host, and the path is cut at the first `?` or `#`, even inside a
// query. A host with no path stays as "host", which is_bad_page_path rejects because it lacks the
// leading slash.
TEST(PageScriptPath, FullUrlsBecomeTheirPathWithoutQueryOrFragment) {
    EXPECT_EQ(page_script_path("/a.js"), "/a.js");
    EXPECT_EQ(page_script_path("https://host/x/y.js"), "/x/y.js");
    EXPECT_EQ(page_script_path("https://host"), "host");
    EXPECT_EQ(page_script_path("a://b/c://d/e"), "/c");
    EXPECT_EQ(page_script_path("/d.js?v=3"), "/d.js");
    EXPECT_EQ(page_script_path("/d.js#part?x"), "/d.js");
    EXPECT_EQ(page_script_path("https://host/x.js?next=https://y/z.js"), "/x.js");
    EXPECT_EQ(page_script_path("https://host?p=/x.js"), "host");
    // The empty string is bad as well, since it cannot start with a slash.
    EXPECT_TRUE(is_bad_page_path(""));
    EXPECT_TRUE(is_bad_page_path("host"));
    EXPECT_FALSE(is_bad_page_path("/x/y.js"));
}

}  // namespace
}  // namespace qz
