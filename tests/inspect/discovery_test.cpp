/*
 * Checks the inspector's HTTP discovery endpoint: which answer each request target gets, the exact
 * JSON bodies of the version and list answers, how a title is escaped into the list body, and
 * where the title comes from. The cases are tables of inputs with their expected results, and each
 * failure is labelled with its input.
 */
#include <gtest/gtest.h>

#include "inspect/discovery.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

// Matching is case-sensitive. Text after "/json/version" still gives the version answer, and a
// query after "/json/list" still gives the list. A trailing slash, a query on bare "/json", an
// upper-case path or an empty target all give not_found.
TEST(Discovery, TheTargetPicksTheAnswerComparedAsSent) {
    struct Case {
        const char* target;
        DiscoveryAnswer answer;
    };
    const Case cases[] = {
        {"/json/version", DiscoveryAnswer::version},
        {"/json/versionX", DiscoveryAnswer::version},
        {"/json", DiscoveryAnswer::list},
        {"/json/list", DiscoveryAnswer::list},
        {"/json/list?for_tab", DiscoveryAnswer::list},
        {"/json/", DiscoveryAnswer::not_found},
        {"/JSON", DiscoveryAnswer::not_found},
        {"/json?x", DiscoveryAnswer::not_found},
        {"/", DiscoveryAnswer::not_found},
        {"/qzrt", DiscoveryAnswer::not_found},
        {"", DiscoveryAnswer::not_found},
    };
    for (const Case& c : cases) EXPECT_EQ(discovery_answer_for(c.target), c.answer) << c.target;
}

TEST(Discovery, BodiesAreCompactWithKeysInByteOrder) {
    // "Browser" sorts before "Protocol-Version" because upper-case 'B' comes before 'P' in byte
    // order.
    EXPECT_EQ(discovery_version_body(), R"({"Browser":"qzrt/Quzelle","Protocol-Version":"1.3"})");
    const std::string list =
        R"j([{"description":"Quzelle game (qzrt)",)j"
        R"j("devtoolsFrontendUrl":"devtools://devtools/bundled/js_app.html?experiments=true&v8only=true&ws=127.0.0.1:9229/qzrt",)j"
        R"j("id":"qzrt","title":"Quzelle","type":"node","url":"qzrt:///game.js",)j"
        R"j("webSocketDebuggerUrl":"ws://127.0.0.1:9229/qzrt"}])j";
    // The port appears twice, in the frontend URL's ws= parameter and in webSocketDebuggerUrl. The
    // title goes only into "title".
    EXPECT_EQ(discovery_list_body(9229, "Quzelle"), list);
}

TEST(Discovery, TheTitleIsWrittenAsJsonText) {
    // The quote and the newline come out as \" and \n, while the Cyrillic letters stay as raw
    // UTF-8 bytes, since the search finds them unescaped.
    const std::string body = discovery_list_body(9300, "Игра \"1\"\n");
    EXPECT_NE(body.find(R"("title":"Игра \"1\"\n")"), std::string::npos) << body;
}

TEST(Discovery, TheTitleComesFromQzTitle) {
    // With QZ_TITLE unset the title falls back to "Quzelle". Once it is set, its text is returned
    // as it is, non-ASCII included.
    test::ScopedEnv unset("QZ_TITLE", nullptr);
    EXPECT_EQ(inspector_title(), "Quzelle");
    test::ScopedEnv set("QZ_TITLE", "Моя игра");
    EXPECT_EQ(inspector_title(), "Моя игра");
}

}  // namespace
}  // namespace qz
