/*
 * Checks the small command-line helpers: --name=value options, bare flags, positional arguments,
 * comma-separated number lists, Windows verbatim path prefixes, and the inspector settings read
 * from the arguments.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "shell/command_line.h"

namespace qz {
namespace {

TEST(CommandLine, OptionsAndPositionalArguments) {
    const Arguments args = {"qzrt", "--title=A", "game.js", "-", "--title=B", "--lib=x=y", "5", "--bridge"};
    // The first --title wins. A value may itself hold '=', because only the first one splits the
    // name from the value.
    EXPECT_EQ(option_value(args, "title"), "A");  // a later duplicate is ignored
    EXPECT_EQ(option_value(args, "lib"), "x=y");
    EXPECT_EQ(option_value(args, "rect"), std::nullopt);
    // Names match case-sensitively.
    EXPECT_EQ(option_value({"--Title=A"}, "title"), std::nullopt);
    // Arguments starting with -- are dropped, while a lone - stays positional.
    EXPECT_EQ(positional_args(args), (std::vector<std::string>{"qzrt", "game.js", "-", "5"}));
    EXPECT_TRUE(has_flag(args, "--bridge"));
    EXPECT_FALSE(has_flag(args, "--bridg"));
    // A flag matches only the whole argument.
    EXPECT_FALSE(has_flag({"--bridge=1"}, "--bridge"));
}

TEST(CommandLine, RectangleNumberLists) {
    struct Case {
        const char* text;
        bool trim;
        std::vector<double> numbers;
    };
    const Case cases[] = {
        {"10,20,800,600", false, {10, 20, 800, 600}},
        {"10,20,800", false, {10, 20, 800}},
        {"1,2,3,4,5", false, {1, 2, 3, 4, 5}},
        {"1,2,3,x,4", false, {1, 2, 3, 4}},
        {"1, 2,3,4", false, {1, 3, 4}},
        {"1, 2,3 ,4", true, {1, 2, 3, 4}},
        {"", false, {}},
        {",,", false, {}},
        {"-1.5,1e2,inf", false, {-1.5, 100, INFINITY}},
    };
    // Pieces that are not numbers are skipped rather than failing the list. Without trim, " 2" is
    // such a piece; empty pieces add nothing, so ",," gives an empty list, and inf is accepted.
    for (const Case& c : cases) EXPECT_EQ(parse_number_list(c.text, c.trim), c.numbers) << c.text;
}

TEST(CommandLine, VerbatimPrefixes) {
    EXPECT_EQ(strip_verbatim_prefix(R"(\\?\C:\games\a.js)"), R"(C:\games\a.js)");
    EXPECT_EQ(strip_verbatim_prefix(R"(\\?\UNC\server\share\a.js)"), R"(\\server\share\a.js)");
    EXPECT_EQ(strip_verbatim_prefix("/home/a.js"), "/home/a.js");
    EXPECT_EQ(strip_verbatim_prefix(R"(\\server\a.js)"), R"(\\server\a.js)");
}

TEST(CommandLine, InspectorExport) {
    struct Case {
        Arguments args;
        std::optional<std::string> inspect;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {{"qzrt", "g.js"}, std::nullopt, std::nullopt},
        {{"qzrt", "--title=T"}, std::nullopt, std::nullopt},
        {{"qzrt", "--inspect"}, "9229", std::nullopt},
        {{"qzrt", "--inspect=9300"}, "9300", std::nullopt},
        {{"qzrt", "--inspect-wait=9300"}, "9300:wait", std::nullopt},
        {{"qzrt", "--inspect-wait"}, "9229:wait", std::nullopt},
        {{"qzrt", "--inspect="}, "", std::nullopt},
        {{"qzrt", "--inspectfoo=1=2"}, "1=2", std::nullopt},
        {{"qzrt", "--inspect=1", "--inspect-wait=2"}, "1", std::nullopt},
        {{"qzrt", "--title=Игра", "--inspect"}, "9229", "Игра"},
    };
    // Any argument beginning with --inspect turns the export on, and the first one wins. A bare
    // --inspect gives 9229, the -wait form appends :wait, an empty value stays empty, and --title
    // is carried only when there is an export.
    for (const Case& c : cases) {
        const auto exported = inspector_export(c.args);
        ASSERT_EQ(exported.has_value(), c.inspect.has_value());
        if (!exported) continue;
        EXPECT_EQ(exported->inspect, *c.inspect);
        EXPECT_EQ(exported->title, c.title);
    }
}

}  // namespace
}  // namespace qz
