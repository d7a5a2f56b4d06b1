#include <gtest/gtest.h>

#include "qz_scripts.h"
#include "support/player_run.h"
#include "support/script_harness.h"

namespace qz {
namespace {

// QZN.clock in milliseconds, standing still until a script moves it.
constexpr const char* still_clock = "var clock = 100; QZN.clock = function () { return clock; };";

// The prelude, then a game script; frames are run at chosen times.
class Prelude : public testing::Test {
protected:
    std::unique_ptr<ScriptRuntime> start(const std::string& game, const std::string& extra_first = "") {
        ScriptList list;
        if (!extra_first.empty()) list.push_back({"flags.js", extra_first});
        list.push_back({"prelude.js", std::string(scripts::prelude_js)});
        list.push_back({"game.js", game});
        return test::start_runtime(list);
    }

    // Runs frames at the given times (seconds) and answers what they logged.
    std::string frames(ScriptRuntime& runtime, std::initializer_list<double> times) {
        testing::internal::CaptureStdout();
        double last = 0;
        for (double t : times) {
            auto ran = runtime.run_frame(t, t - last);
            EXPECT_TRUE(ran.ok()) << (ran.ok() ? "" : ran.error());
            last = t;
        }
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Prelude, TimersRunAtTheTickBeforeTheGamesFrame) {
    auto runtime = start(
        "var n = 0;"
        "function frame(t) { n++; QZN.log('frame', n);"
        "  if (n === 1) setTimeout(function () { QZN.log('timeout'); }, 0); }");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(frames(*runtime, {0.016, 0.032}), "[игра] frame 1\n[игра] timeout\n[игра] frame 2\n");
}

TEST_F(Prelude, ClearedTimersDoNotRunEvenWhenAlreadyDue) {
    auto runtime = start(
        "var b; setTimeout(function () { QZN.log('a'); clearTimeout(b); }, 10);"
        "b = setTimeout(function () { QZN.log('b'); }, 10);"
        "setTimeout(function () { QZN.log('c'); }, 10);");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(frames(*runtime, {0.02}), "[игра] a\n[игра] c\n");
}

TEST_F(Prelude, IntervalsKeepTheirPlannedScheduleAndStopFromInside) {
    auto runtime = start(
        "var count = 0;"
        "var id = setInterval(function () { count++; QZN.log('tick', count); if (count === 3) clearInterval(id); "
        "  if (count === 2) throw new Error('keeps going'); }, 16);"
        "setInterval(function () { QZN.log('zero step'); clearInterval(2); }, 0);");
    ASSERT_TRUE(runtime);
    const std::string out = frames(*runtime, {0.016, 0.033, 0.049, 0.066, 0.1});
    EXPECT_EQ(out.find("[игра] tick 1\n"), out.find("[игра] tick"));
    EXPECT_NE(out.find("[игра] error: Error: keeps going"), std::string::npos) << out;
    EXPECT_NE(out.find("[игра] tick 3\n"), std::string::npos);
    EXPECT_EQ(out.find("tick 4"), std::string::npos) << out;
    EXPECT_EQ(out.find("zero step"), out.rfind("zero step"));  // a 0 ms interval uses a 1 ms step, once here
}

TEST_F(Prelude, DelaysAreConvertedToNumbersAsBrowsersDo) {
    // Set at the frame of 50 ms: a delay of 100 ms is due at 150 ms.
    auto runtime = start(
        "function frame(t) { QZN.log('frame'); if (t !== 0.05) return;"
        "  setTimeout(function () { QZN.log('text 100'); }, '100');"
        "  setTimeout(function () { QZN.log('number 100'); }, 100);"
        "  setTimeout(function () { QZN.log('text 40'); }, ' 40 ');"
        "  setTimeout(function () { QZN.log('not a number'); }, 'soon');"
        "  setTimeout(function () { QZN.log('object 120'); }, { valueOf: function () { return 120; } });"
        "  var n = 0; var id = setInterval(function () {"
        "    n++; QZN.log('interval', n); if (n === 2) clearInterval(id); }, '60'); }");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(frames(*runtime, {0.05, 0.1, 0.15, 0.2, 0.25}),
              "[игра] frame\n"
              "[игра] text 40\n[игра] not a number\n[игра] frame\n"
              "[игра] text 100\n[игра] number 100\n[игра] interval 1\n[игра] frame\n"
              "[игра] object 120\n[игра] interval 2\n[игра] frame\n"
              "[игра] frame\n");
}

TEST_F(Prelude, AnimationFramesGetUniqueIdsAndCanBeCancelled) {
    auto runtime = start(
        "var a = requestAnimationFrame(function () { QZN.log('a'); });"
        "var b = requestAnimationFrame(function () { QZN.log('b'); });"
        "var c = requestAnimationFrame(function () { QZN.log('c'); cancelAnimationFrame(d);"
        "  requestAnimationFrame(function (ts) { QZN.log('next', typeof ts); }); });"
        "var d = requestAnimationFrame(function () { QZN.log('d'); });"
        "cancelAnimationFrame(b);"
        "QZN.log('ids', a, b, c, d);");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(frames(*runtime, {0.016, 0.032}), "[игра] a\n[игра] c\n[игра] next number\n");
}

TEST_F(Prelude, AnimationFrameTimesAdvanceWithTheFrames) {
    // The times carry the clock's reading at start-up, so their differences
    // carry its rounding: compared to a nanosecond.
    auto runtime = start("var last = null; function loop(ts) {"
                         " if (last !== null) QZN.log((ts - last).toFixed(6)); last = ts;"
                         " requestAnimationFrame(loop); } requestAnimationFrame(loop);");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(frames(*runtime, {0.5, 1.0, 1.25}), "[игра] 500.000000\n[игра] 250.000000\n");
}

TEST_F(Prelude, PerformanceNowAdvancesFromStartupIntoTheFirstFrames) {
    // Start-up reads the clock, then the first frames come at small game
    // times: the clock must not stand still until game time catches up.
    // Start-up takes 30 ms of the clock and the first frame 3 ms, whatever
    // the machine's load.
    auto runtime = start(
        "var atStart = performance.now(); clock += 30;"
        "var seen = [];"
        "function frame() { var a = performance.now(); clock += 3;"
        "  var b = performance.now(); seen.push([a, b]);"
        "  if (seen.length === 2) QZN.log(seen[0][0] > atStart, seen[0][1] - seen[0][0] >= 2.5,"
        "    seen[1][0] > seen[0][1]); }",
        still_clock);
    ASSERT_TRUE(runtime);
    EXPECT_EQ(frames(*runtime, {0.001, 0.05}), "[игра] true true true\n");
}

TEST_F(Prelude, PerformanceNowNeverGoesBack) {
    auto runtime = start("var last = 0; function frame() { var v = performance.now(); if (v < last) QZN.log('back');"
                         " last = v; }");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(frames(*runtime, {2.0, 1.0, 0.0, 0.5}), "");
}

TEST_F(Prelude, ConsoleLinesGoToTheGameLog) {
    ScriptList list = {{"prelude.js", std::string(scripts::prelude_js)},
                       {"game.js", "console.warn('a', 'b'); console.warn('a b'); console.warn([1, null, 2]);"
                                   "console.info('i', 1); console.debug('hidden'); console.error('bad', 2);"
                                   "console.error('ReferenceError: AudioWorkletNode is not defined');"}};
    testing::internal::CaptureStdout();
    auto runtime = test::start_runtime(list);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[игра] warn: a b\n[игра] warn: 1,,2\n[игра] i 1\n[игра] error: bad 2\n"
              "[игра] error: ReferenceError: AudioWorkletNode is not defined\n");
}

// Console methods never throw, as in browsers: a value whose string
// conversion throws, or that has none, still gets a text; values that
// have one keep it. The same holds with the DevTools console mirrored.
TEST_F(Prelude, ConsoleMethodsGiveEveryValueATextAndNeverThrow) {
    struct Case {
        const char* value;
        const char* logged;  // by log, info and error
        const char* warned;  // by warn, which joins the values as arrays do
    };
    const Case cases[] = {
        {"Symbol('s')", "Symbol(s)", "Symbol(s)"},
        {"Symbol()", "Symbol()", "Symbol()"},
        {"Object.create(null)", "[object Object]", "[object Object]"},
        {"{ toString: function () { throw new Error('no text'); } }", "[object Object]", "[object Object]"},
        {"Object.defineProperty({}, 'toString', { get: function () { throw new Error('no getter'); } })",
         "[object Object]", "[object Object]"},
        {"{ toString: function () { throw 1; }, get [Symbol.toStringTag]() { throw 2; } }", "[object Object]",
         "[object Object]"},
        {"{ toString: function () { return {}; }, valueOf: function () { return {}; } }", "[object Object]",
         "[object Object]"},
        {"{ toString: function () { return Symbol('inner'); } }", "[object Object]", "[object Object]"},
        {"(function () { var r = Proxy.revocable({}, {}); r.revoke(); return r.proxy; })()", "[object Object]",
         "[object Object]"},
        {"(function () { var r = Proxy.revocable(function () {}, {}); r.revoke(); return r.proxy; })()",
         "[object Function]", "[object Function]"},
        {"new Proxy({}, { get: function () { throw new Error('trap'); } })", "[object Object]", "[object Object]"},
        {"new Proxy([], {})", "", ""},
        {"{ toString: function () { return 'own text'; } }", "own text", "own text"},
        {"Object.assign(Object.create(null), { toString: function () { return 'no prototype'; } })",
         "no prototype", "no prototype"},
        // Values that printed before keep their texts.
        {"10n", "10", "10"},
        {"1e21", "1000000000000000000000", "1e+21"},
        {"-0", "0", "0"},
        {"undefined", "null", ""},
        {"null", "null", ""},
        {"true", "true", "true"},
        {"'text'", "text", "text"},
        {"[1, [2, 3]]", "1,2,3", "1,2,3"},
        {"{ a: 1 }", "[object Object]", "[object Object]"},
        {"new Float32Array([1, 2])", "[object]", "1,2"},
        {"new Uint32Array([3])", "[object]", "3"},
        {"new Int16Array([4, 5])", "4,5", "4,5"},
        {"new Error('e')", "Error: e", "Error: e"},
    };
    for (const bool mirrored : {false, true}) {
        for (const Case& c : cases) {
            auto runtime = start("var value = " + std::string(c.value) +
                                     "; function frame() { console.log(value, 'x'); console.info(value);"
                                     " console.warn(value, 'x'); console.error(value); }",
                                 mirrored ? "globalThis.__QZ_INSPECT = 1;" : "");
            ASSERT_TRUE(runtime) << c.value;
            EXPECT_EQ(frames(*runtime, {0.016}), std::string("[игра] ") + c.logged + " x\n[игра] " + c.logged +
                                                     "\n[игра] warn: " + c.warned + " x\n[игра] error: " +
                                                     c.logged + "\n")
                << c.value << (mirrored ? " mirrored" : "");
        }
    }
}

TEST_F(Prelude, CallbacksThatThrowAreReportedAndTheRestRun) {
    auto runtime = start(
        "var n = 0;"
        "setTimeout(function () { QZN.log('timer 1'); throw new Error('in a timer'); }, 0);"
        "setTimeout('not a function', 0);"
        "setTimeout(function () { QZN.log('timer 2', this === globalThis); }, 0);"
        "requestAnimationFrame(function () { throw 'a plain value'; });"
        "requestAnimationFrame(function (t) { 'use strict'; QZN.log('animation frame', typeof t, this); });"
        "function frame() { n++; QZN.log('frame', n);"
        "  if (n === 1) queueMicrotask(function () { throw new Error('in a microtask'); }); }");
    ASSERT_TRUE(runtime);
    const std::string out = frames(*runtime, {0.016, 0.032});
    EXPECT_EQ(test::without_stack_lines(out),
              "[игра] timer 1\n"
              "[игра] error: Error: in a timer\n"
              "[игра] error: TypeError: callback is not a function\n"
              "[игра] timer 2 true\n"
              "[игра] error: a plain value\n"
              "[игра] animation frame number null\n"
              "[игра] frame 1\n"
              "[игра] error: Error: in a microtask\n"
              "[игра] frame 2\n");
    EXPECT_NE(out.find("[игра] error: Error: in a timer\n[игра]     at qzrt:///engine/game.js:1:"), std::string::npos)
        << out;
}

// Reporting what a callback threw or a promise was rejected with never
// throws itself, whatever the value.
TEST_F(Prelude, ThrownValuesWithoutATextAreReported) {
    auto runtime = start(
        "var revoked = Proxy.revocable({}, {}); revoked.revoke();"
        "var badStack = Object.create(Error.prototype, { stack: { get: function () { throw new Error('no'); } },"
        "  toString: { value: function () { return 'bad stack'; } } });"
        "setTimeout(function () { throw revoked.proxy; }, 0);"
        "setTimeout(function () { throw badStack; }, 0);"
        "setTimeout(function () { throw Symbol('thrown'); }, 0);"
        "function frame() { QZN.log('frame');"
        "  Promise.reject(revoked.proxy); Promise.reject(badStack); Promise.reject(Symbol('rejected')); }");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(frames(*runtime, {0.016}),
              "[игра] error: [object Object]\n"
              "[игра] error: bad stack\n"
              "[игра] error: Symbol(thrown)\n"
              "[игра] frame\n"
              // The engine's texts for the reasons.
              "[игра] error: Uncaught (in promise) null\n"
              "[игра] error: Uncaught (in promise) [object Object]\n"
              "[игра] error: Uncaught (in promise) Symbol(rejected)\n");
}

// A browser's console reports a rejection that still has no handler once
// the microtasks have run, with the engine's text for the reason.
TEST_F(Prelude, RejectionsWithoutAHandlerAreReportedOnceTheMicrotasksHaveRun) {
    struct Case {
        const char* source;
        const char* logged;
    };
    const Case cases[] = {
        {"Promise.reject(new Error('x'));", "[игра] error: Uncaught (in promise) Error: x\n"},
        {"Promise.reject(new Error('no network')).then(function () { QZN.log('never'); });",
         "[игра] error: Uncaught (in promise) Error: no network\n"},
        {"(async function load() { await null; throw new TypeError('late'); })();",
         "[игра] error: Uncaught (in promise) TypeError: late\n"},
        {"Promise.reject('plain words');", "[игра] error: Uncaught (in promise) plain words\n"},
        {"Promise.reject();", "[игра] error: Uncaught (in promise) undefined\n"},
        {"Promise.reject({ a: 1 });", "[игра] error: Uncaught (in promise) #<Object>\n"},
        {"Promise.reject(1); Promise.reject(2);",
         "[игра] error: Uncaught (in promise) 1\n[игра] error: Uncaught (in promise) 2\n"},
        // Handlers added before the checkpoint ends take the rejection.
        {"Promise.reject(1).catch(function () {});", ""},
        {"var p = Promise.reject(1); Promise.resolve().then(function () { p.catch(function () {}); });", ""},
        {"Promise.reject(1).then(null, function (e) { QZN.log('handled', e); });", "[игра] handled 1\n"},
    };
    for (const Case& c : cases) {
        for (const char* where : {"at start-up", "in a frame", "in a timer"}) {
            const std::string source = where == std::string("at start-up") ? c.source
                                       : where == std::string("in a frame")
                                           ? std::string("var once = 0; function frame() { if (once++) return; ") +
                                                 c.source + " }"
                                           : std::string("setTimeout(function () { ") + c.source + " }, 0);";
            testing::internal::CaptureStdout();
            auto runtime = start(source);
            std::string out = testing::internal::GetCapturedStdout();
            ASSERT_TRUE(runtime);
            out += frames(*runtime, {0.016, 0.032, 0.048});
            EXPECT_EQ(test::without_stack_lines(out), c.logged) << c.source << " " << where;
        }
    }
}

// Thousands of rejections with their late handlers added in a scrambled
// order, some never: each of those without one is reported once, in the
// order of rejection; a handler added after the report changes nothing.
TEST_F(Prelude, ManyRejectionsAreReportedOnceEachInTheOrderOfRejection) {
    // 7919 is prime and 3000 is not a multiple of it, so k * 7919 % 3000
    // visits every index once; those that are multiples of 7 get no handler.
    const std::string rejections =
        "for (var i = 0; i < 3000; i++) promises.push(Promise.reject(new Error('r' + i)));"
        "for (var k = 0; k < 3000; k++) { var j = k * 7919 % 3000;"
        "  if (j % 7) promises[j].then(null, function () {}); }";
    // Handlers for all of them, once they have been reported.
    const std::string late = "promises.forEach(function (p) { p.catch(function () {}); });";
    std::string expected;
    for (int i = 0; i < 3000; i += 7) expected += "[игра] error: Uncaught (in promise) Error: r" + std::to_string(i) + "\n";
    for (const bool at_start : {true, false}) {
        const std::string source =
            "var promises = [], frames = 0;" + (at_start ? rejections : "") +
            "function frame() { frames++; if (frames === 1) { " + (at_start ? late : rejections) +
            " } else if (frames === 2) { " + late + " } }";
        testing::internal::CaptureStdout();
        auto runtime = start(source);
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(runtime);
        out += frames(*runtime, {0.016, 0.032, 0.048});
        EXPECT_EQ(test::without_stack_lines(out), expected) << (at_start ? "at start-up" : "in a frame");
    }
}

TEST_F(Prelude, ARejectionIsReportedWithItsStack) {
    auto runtime = start("function frame() {}\nfunction load() { return Promise.reject(new Error('x')); }");
    ASSERT_TRUE(runtime);
    EXPECT_TRUE(test::logged_by(*runtime, "load").starts_with(
        "[игра] error: Uncaught (in promise) Error: x\n[игра]     at load (qzrt:///engine/game.js:2:41)\n"));
}

// queueMicrotask schedules with the engine's promises as they were at
// start, whatever the game does to `Promise`: core-js replaces it (and
// wraps the engine's `then`, and deletes its prototype's `constructor`)
// with promises that schedule through queueMicrotask.
TEST_F(Prelude, MicrotasksRunWhateverTheGameDoesToPromise) {
    const char* const replacements[] = {
        "",
        // A promise whose `then` schedules through queueMicrotask.
        "var queue = queueMicrotask;"
        "window.Promise = { resolve: function () { return { then: function (f) { queue(f); } }; } };",
        // The engine's `then` wrapped in one that schedules first.
        "var queue = queueMicrotask, then = Promise.prototype.then;"
        "Promise.prototype.then = function (a, b) { queue(function () {}); return then.call(this, a, b); };",
        // The engine's promises made by a constructor that schedules, as
        // `then` makes its next promise by the constructor it finds.
        "var queue = queueMicrotask, Engine = Promise;"
        "function Scheduling(executor) { queue(function () {}); return new Engine(executor); }"
        "Scheduling[Symbol.species] = Scheduling;"
        "delete Engine.prototype.constructor;"
        "Object.setPrototypeOf(Engine.prototype, Object.create(Object.prototype, { constructor: { value: Scheduling } }));",
    };
    for (const char* replacement : replacements) {
        testing::internal::CaptureStdout();
        auto runtime = start(std::string(replacement) +
                             "queueMicrotask(function () { QZN.log('at start-up'); });"
                             "var once = 0;"
                             "function frame() { if (once++) return;"
                             "  queueMicrotask(function () { QZN.log('in a frame');"
                             "    queueMicrotask(function () { QZN.log('from a microtask'); }); });"
                             "  queueMicrotask(function () { throw new Error('thrown'); });"
                             "  QZN.log('frame'); }");
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(runtime) << replacement;
        out += frames(*runtime, {0.016, 0.032});
        EXPECT_EQ(test::without_stack_lines(out),
                  "[игра] at start-up\n[игра] frame\n[игра] in a frame\n[игра] error: Error: thrown\n"
                  "[игра] from a microtask\n")
            << replacement;
    }
}

// The player's reports and the fallback rule use the built-ins as they
// were at start: a game that replaced them, as old libraries do, still
// gets every report, in the same words, and fallback mode still quits;
// nothing a report does throws into the game.
TEST_F(Prelude, ReportsUseTheBuiltInsAsTheyWereAtStart) {
    const char* const replacements[] = {
        "",
        "Array.prototype.concat = function () { throw new Error('concat'); };",
        "Array.prototype.map = function () { return []; };",
        "Array.prototype.join = function () { return ''; };",
        "String = function () { return ''; };",
        "RegExp.prototype.exec = function () { return null; };",
        "String.prototype.replace = function () { return ''; };",
        "String.prototype.slice = function () { return ''; };",
        "Object.prototype.hasOwnProperty = function () { return true; };",
        "Object.prototype.toString = function () { throw new Error('toString'); };",
        "Function.prototype.apply = function () { throw new Error('apply'); };",
        "Function.prototype.call = function () { throw new Error('call'); };",
        "Reflect.apply = function () { throw new Error('Reflect.apply'); };",
        "Error = function () {};",
    };
    // In fallback mode, with a quit that only logs.
    const std::string game =
        "globalThis.__QZ_FALLBACK = 1;"
        "QZN.quit = function (code, reason) { QZN.log('quit', code, reason); };"
        "setTimeout(function () { noSuchApi(); }, 0);"
        "setTimeout(function () { throw new TypeError('in a timer'); }, 0);"
        "setTimeout(function () { throw Object.create(null); }, 0);"
        "Promise.reject(new TypeError('nobody handles this'));"
        "Promise.reject('a plain reason');"
        "var once = 0;"
        "function frame() { if (once++) return;"
        "  console.warn('twice', 1); console.warn('twice 1'); console.info('info', 2);"
        "  console.error('ReferenceError: AudioWorkletNode is not defined'); }";
    for (const bool mirrored : {false, true}) {
        for (const char* replacement : replacements) {
            testing::internal::CaptureStdout();
            auto runtime = start(replacement + game, mirrored ? "globalThis.__QZ_INSPECT = 1;" : "");
            std::string out = testing::internal::GetCapturedStdout();
            ASSERT_TRUE(runtime) << replacement;
            out += frames(*runtime, {0.016, 0.032});
            EXPECT_EQ(test::without_stack_lines(out),
                      "[игра] error: Uncaught (in promise) TypeError: nobody handles this\n"
                      "[игра] error: Uncaught (in promise) a plain reason\n"
                      "[игра] error: ReferenceError: noSuchApi is not defined\n"
                      "[игра] quit 3 api:noSuchApi\n"
                      "[игра] error: TypeError: in a timer\n"
                      "[игра] error: [object Object]\n"
                      "[игра] warn: twice 1\n"
                      "[игра] info 2\n"
                      "[игра] error: ReferenceError: AudioWorkletNode is not defined\n"
                      "[игра] quit 3 api:AudioWorkletNode\n")
                << replacement << (mirrored ? " mirrored" : "");
        }
    }
}

TEST_F(Prelude, AGameWithoutFrameStillGetsTimersAndFlushes) {
    auto runtime = start("setTimeout(function () { QZN.log('t'); }, 0);"
                         "globalThis.__flushStore = function (f) { QZN.log('store', f); };"
                         "globalThis.__flushAudio = function () { QZN.log('audio'); };");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(frames(*runtime, {0.016}), "[игра] t\n[игра] audio\n[игра] store false\n");
}

TEST_F(Prelude, ProfilingLogsEverySixtyFrames) {
    // A clock that advances only as the frames say: 2 ms in each of the
    // first 60 game frames and 0.5 ms in their flushes, then 1 ms and none.
    auto runtime = start("var n = 0;"
                         "function frame() { n++; clock += n <= 60 ? 2 : 1; }"
                         "globalThis.__flushAudio = function () { if (n <= 60) clock += 0.5; };",
                         std::string("globalThis.__QZ_PROF = 1;") + still_clock);
    ASSERT_TRUE(runtime);
    // Runs frames `first` to `last` at 60 a second and answers what they logged.
    const auto run = [&](int first, int last) {
        testing::internal::CaptureStdout();
        for (int i = first; i <= last; ++i) EXPECT_TRUE(runtime->run_frame(i / 60.0, 1 / 60.0).ok());
        return testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(run(1, 59), "");
    EXPECT_EQ(run(60, 60), "[игра] кадр JS: игра+движок 2.00 мс · холсты 0.50 мс\n");
    EXPECT_EQ(run(61, 119), "");
    EXPECT_EQ(run(120, 120), "[игра] кадр JS: игра+движок 1.00 мс · холсты 0.00 мс\n");
}

}  // namespace
}  // namespace qz
