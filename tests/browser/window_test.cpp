// The window the game sees: its event target, sizes, navigator, screen,
// location, and the messages between the game and its host.

#include <gtest/gtest.h>

#include "browser_session.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::BrowserSession;
using test::SessionOptions;
using test::expect_values;

// Inner sizes are the physical size divided by the scale: 1600 × 1200 at scale 2 gives 800 × 600,
// and screen takes these first sizes.
TEST(WindowSizes, AreCssPixelsOfThePhysicalSizeAndTheScreenKeepsTheFirstOnes) {
    SessionOptions options;
    options.width = 1600;
    options.height = 1200;
    options.scale = 2;
    BrowserSession session(options);
    ASSERT_TRUE(session.ok());
    expect_values(session, {
                               {"devicePixelRatio", "2"},
                               {"innerWidth", "800"},
                               {"innerHeight", "600"},
                               {"[screen.width, screen.height, screen.availWidth, screen.availHeight]",
                                "[800,600,800,600]"},
                               {"screen.orientation", R"({"type":"landscape-primary","angle":0})"},
                           });
    session.run("window.sizes = []; addEventListener('resize', () => sizes.push([innerWidth, innerHeight]))");
    // __resize takes physical width, height and scale: 1000 × 500 at 2 fires resize with 500 ×
    // 250, QZN keeps the physical figures, and screen still answers 800 × 600.
    session.call("__resize", {1000.0, 500.0, 2.0});
    expect_values(session, {
                               {"sizes", "[[500,250]]"},
                               {"[QZN.width, QZN.height, devicePixelRatio]", "[1000,500,2]"},
                               {"[screen.width, screen.height]", "[800,600]"},
                           });
}

// 640 × 480 at scale 0 is read as scale 1, so the inner sizes equal the physical ones.
TEST(WindowSizes, AScaleOfZeroCountsAsOne) {
    SessionOptions options;
    options.width = 640;
    options.height = 480;
    options.scale = 0;
    BrowserSession session(options);
    ASSERT_TRUE(session.ok());
    expect_values(session, {{"[devicePixelRatio, innerWidth, innerHeight]", "[1,640,480]"}});
}

TEST(WindowEvents, GoToTheWindowTargetAndHandlerPropertiesOnTheGlobalHaveNoEffect) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // window.onresize is a property of the global and is never called; only __win.onresize is. The
    // same listener added twice is called twice, and listeners run before the target's handler
    // property.
    session.run(
        "window.heard = [];"
        "window.onresize = () => heard.push('global handler');"
        "__win.onresize = () => heard.push('target handler');"
        "window.listener = () => heard.push('listener');"
        "addEventListener('resize', listener);"
        "addEventListener('resize', listener);");
    session.call("__resize", {800.0, 600.0, 1.0});
    EXPECT_EQ(session.value("heard"), R"(["listener","listener","target handler"])");
    // One removeEventListener takes out both registrations, leaving only the handler property;
    // dispatchEvent on the global goes to __win, which becomes the event's target.
    session.run("removeEventListener('resize', listener); heard.length = 0; dispatchEvent(new Event('resize'))");
    EXPECT_EQ(session.value("heard"), R"(["target handler"])");
    EXPECT_EQ(session.value("(() => { const e = new Event('x'); dispatchEvent(e); return e.target === __win; })()"),
              "true");
}

TEST(WindowMembers, HaveTheirFixedValues) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // location is fixed at about:srcdoc with origin "null"; navigator answers constants, vibrate
    // gives false and getGamepads reads window.__pads, empty without it. History calls return
    // null, matchMedia never matches, Audio's play gives no promise and speechSynthesis is null.
    expect_values(
        session,
        {
            {"window === globalThis && self === globalThis", "true"},
            {"location",
             R"({"href":"about:srcdoc","search":"","hash":"","origin":"null","protocol":"about:","host":"","pathname":"srcdoc"})"},
            {"[navigator.userAgent, navigator.language, navigator.languages, navigator.platform]",
             R"(["QuzellePlayer/Q9","ru",["ru"],"MacIntel"])"},
            {"[navigator.maxTouchPoints, navigator.hardwareConcurrency, navigator.vibrate(100)]", "[0,8,false]"},
            {"navigator.getGamepads()", "[]"},
            {"(window.__pads = ['pad'], navigator.getGamepads())", R"(["pad"])"},
            {"navigator.clipboard.writeText('x') instanceof Promise", "true"},
            {"'ontouchstart' in window", "false"},
            {"[history.pushState({}, '', '/a'), history.replaceState()]", "[null,null]"},
            {"matchMedia('(max-width: 600px)').matches", "false"},
            {"matchMedia('(pointer: coarse)').addListener(() => {})", "undefined"},
            {"parent === top && typeof parent.postMessage", R"("function")"},
            {"[typeof Audio, typeof new Audio('x.mp3').play().then, speechSynthesis]", R"(["function","undefined",null])"},
        });
}

TEST(WindowMembers, TouchSetUpsAnswerTouchQuestions) {
    // With QZ_TOUCH set to 1 while the session starts, ontouchstart exists on window with a null
    // value and five touch points are reported.
    test::ScopedEnv touch("QZ_TOUCH", "1");
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    expect_values(session, {{"'ontouchstart' in window", "true"},
                            {"window.ontouchstart", "null"},
                            {"navigator.maxTouchPoints", "5"}});
}

TEST(GetComputedStyle, AnswersTheStyleObjectWithDeclaredTextsOnly) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // getComputedStyle returns el.style itself, so only declared properties have values: width is
    // '10px', color undefined. For null the result still answers '' from getPropertyValue, and for
    // undefined it is an object whose display is undefined.
    session.run("window.el = document.createElement('div'); el.style.width = '10px';");
    expect_values(session, {
                               {"getComputedStyle(el) === el.style", "true"},
                               {"getComputedStyle(el).width", R"("10px")"},
                               {"getComputedStyle(el).color", "undefined"},
                               {"getComputedStyle(null).getPropertyValue('color')", R"("")"},
                               {"getComputedStyle(undefined).display", "undefined"},
                           });
}

TEST(HostMessages, ReadyAndErrorAreLoggedAndNothingIsSentOutsideBridgeMode) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    // __value runs the text and logs its result, the final '= undefined' line. Outside bridge mode
    // qz:ready and qz:error are logged with type, message and line separated by spaces, and the
    // score message leaves no line.
    session.call("__value", {std::string("parent.postMessage({ type: 'qz:ready' }, '*'),"
                                         "top.postMessage({ type: 'qz:error', message: 'boom', line: 12 }),"
                                         "parent.postMessage({ type: 'score', value: 3 })")});
    EXPECT_EQ(session.log(), "[игра] qz:ready  \n[игра] qz:error boom 12\n[игра] = undefined\n");
}

TEST(HostMessages, InBridgeModeEverythingButPerfIsSentAsJson) {
    // with_setup turns bridge mode on. Each message is written as 'QZMSG ' plus its JSON text;
    // qz:ready is still logged as well, while qz:perf is neither sent nor logged.
    BrowserSession session(test::with_setup(R"({"bridge": true})"));
    ASSERT_TRUE(session.ok());
    session.call("__value", {std::string(
                                "parent.postMessage({ type: 'qz:perf', fps: 60 }),"
                                "parent.postMessage({ type: 'qz:ready' }),"
                                "parent.postMessage({ type: 'score', value: 3 }),"
                                "parent.postMessage('plain text'),"
                                "parent.postMessage(null),"
                                "parent.postMessage(0),"
                                "parent.postMessage(false),"
                                "parent.postMessage(''),"
                                "parent.postMessage(undefined),"
                                "parent.postMessage(function () {}),"
                                "parent.postMessage(Symbol('s')),"
                                "parent.postMessage(1n),"
                                "(() => { const loop = { type: 'loop' }; loop.self = loop; parent.postMessage(loop); })()")});
    // Values without a JSON text (undefined, a function, a symbol, a
    // BigInt, a cycle) are not sent.
    EXPECT_EQ(session.log(),
              "[игра] qz:ready  \n"
              "QZMSG {\"type\":\"qz:ready\"}\n"
              "QZMSG {\"type\":\"score\",\"value\":3}\n"
              "QZMSG \"plain text\"\n"
              "QZMSG null\n"
              "QZMSG 0\n"
              "QZMSG false\n"
              "QZMSG \"\"\n"
              "[игра] = undefined\n");
}

TEST(HostMessages, HostLinesArriveAsWindowMessageEvents) {
    BrowserSession session;
    ASSERT_TRUE(session.ok());
    session.run(
        "window.got = [];"
        "addEventListener('message', (e) => got.push([e.data, e.origin, e.source === parent, e.type]));");
    // __postJson parses its text and dispatches the result as a message event, while __post passes
    // its value as is; both give origin "null" and parent as source.
    session.call("__postJson", {std::string(R"({"cmd":"pause","at":[1,2]})")});
    session.call("__post", {2.5});
    EXPECT_EQ(session.value("got"), R"([[{"cmd":"pause","at":[1,2]},"null",true,"message"],[2.5,"null",true,"message"]])");

    // Text that isn't JSON dispatches nothing and logs a SyntaxError under the bridge prefix.
    session.call("__postJson", {std::string("not json")});
    EXPECT_EQ(session.value("got.length"), "2");
    EXPECT_NE(session.log().find("[игра] error: мост: SyntaxError: Unexpected token"), std::string::npos)
        << session.log();

    // The line is written even when the error's own conversion throws.
    session.run("Error.prototype.toString = function () { throw new Error('no text'); };");
    // With toString throwing, the logged text falls back to "[object Error]".
    session.call("__postJson", {std::string("not json either")});
    EXPECT_NE(session.log().find("[игра] error: мост: [object Error]\n"), std::string::npos) << session.log();
}

}  // namespace
}  // namespace qz
