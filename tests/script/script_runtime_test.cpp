/*
 * Tests for the script runtime: starting a list of scripts, the text of startup and frame errors,
 * script origin names, per-frame and global calls, float arrays shared between script and native
 * code, the QZN bridge object and its value conversions, the byte limit on native answers, and
 * heap figures. Most tests build a runtime through the harness helpers and check what scripts
 * print to captured stdout or stderr, or the error a call returns. Lists passed through with_frame
 * start normally, while tests that exercise __frame itself pass bare lists.
 */
#include <gtest/gtest.h>

#include "script/native_state.h"
#include "script/script_runtime.h"
#include "script/v8_values.h"
#include "support/script_harness.h"

namespace qz {
namespace {

using test::logged_by;
using test::start_runtime;
using test::startup_error;
using test::with_frame;

std::string twelve_lines_then(const std::string& last) {
    std::string source;
    for (int i = 1; i < 12; ++i) source += "// line " + std::to_string(i) + "\n";
    return source + last + "\n";
}

TEST(ScriptRuntimeStartup, AFailingScriptNamesItsTextEntryAndLineAndStopsTheList) {
    const ScriptList scripts = with_frame({
        {"a.js", "globalThis.order = ['a'];"},
        {"t.js", twelve_lines_then("x;")},
        {"d.js", "QZN.log('fourth ran');"},
    });
    testing::internal::CaptureStdout();
    EXPECT_EQ(startup_error(scripts), "ReferenceError: x is not defined (t.js:12)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ScriptRuntimeStartup, ExceptionTextsFollowTheStringForm) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"throw 'plain words';", "plain words (t.js:1)"},
        {"\nthrow {toString() { throw 1; }};", " (t.js:2)"},
        {"throw new TypeError('bad');", "TypeError: bad (t.js:1)"},
        {"var = ;", "SyntaxError: Unexpected token '=' (t.js:1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startup_error(with_frame({{"t.js", c.source}})), c.error) << c.source;
    }
}

// Without with_frame, a missing or non-function __frame gives a fixed message naming
// js/prelude.js, but a getter that throws yields only "frame".
TEST(ScriptRuntimeStartup, FrameMustBeAFunction) {
    EXPECT_EQ(startup_error({{"a.js", "var y = 1;"}}), "нет __frame (js/prelude.js)");
    EXPECT_EQ(startup_error({{"a.js", "globalThis.__frame = 5;"}}), "нет __frame (js/prelude.js)");
    EXPECT_EQ(startup_error({{"a.js", "Object.defineProperty(globalThis, '__frame', {get() { throw 1; }});"}}),
              "frame");
}

// Spaces and '#' are dropped and leading slashes collapse under the engine prefix, so "/a b#c.js"
// becomes "engine/abc.js". With the flag true, any name maps to game.js, and Cyrillic letters are
// kept.
TEST(ScriptOrigin, NamesAreReducedUnderTheEnginePrefix) {
    EXPECT_EQ(script_origin_name("prelude.js", false), "qzrt:///engine/prelude.js");
    EXPECT_EQ(script_origin_name("game/three_bench.js", false), "qzrt:///engine/game/three_bench.js");
    EXPECT_EQ(script_origin_name("страница #1", false), "qzrt:///engine/страница1");
    EXPECT_EQ(script_origin_name("/a b#c.js", false), "qzrt:///engine/abc.js");
    EXPECT_EQ(script_origin_name("//lib/x.js", false), "qzrt:///engine/lib/x.js");
    EXPECT_EQ(script_origin_name("страница #2", true), "qzrt:///game.js");
}

TEST(ScriptOrigin, TheLastInlinePageScriptRunsAsTheGame) {
    // The regex captures the URL between "(" and ":line:col)" in the first stack frame that has
    // one, so each function logs the origin of the script that defined it.
    const std::string where = "QZN.log(/\\((.*):\\d+:\\d+\\)/.exec(new Error().stack)[1]);";
    auto runtime = start_runtime(with_frame({
        {"страница #1", "globalThis.first = function () { " + where + " };"},
        {"/js/three-x.js", "globalThis.lib = function () { " + where + " };"},
        {"страница #2", "globalThis.second = function () { " + where + " };"},
    }));
    ASSERT_TRUE(runtime);
    // Only the last inline page entry becomes game.js; the earlier one and the library file keep
    // engine names.
    EXPECT_EQ(logged_by(*runtime, "first"), "[игра] qzrt:///engine/страница1\n");
    EXPECT_EQ(logged_by(*runtime, "lib"), "[игра] qzrt:///engine/js/three-x.js\n");
    EXPECT_EQ(logged_by(*runtime, "second"), "[игра] qzrt:///game.js\n");
}

// swap reassigns the global __frame, yet run_frame still logs "frame 1.5 0.25" and not "new", so
// the function is taken once at startup.
TEST(ScriptRuntimeFrame, CallsTheFrameKeptAtStartupWithTimeAndStep) {
    auto runtime = start_runtime({{"a.js", "globalThis.__frame = function (t, dt) { QZN.log('frame', t, dt); };"
                                           "globalThis.swap = function () { __frame = function () { QZN.log('new'); }; };"}});
    ASSERT_TRUE(runtime);
    logged_by(*runtime, "swap");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(runtime->run_frame(1.5, 0.25).ok());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[игра] frame 1.5 0.25\n");
}

TEST(ScriptRuntimeFrame, AThrowingFrameReportsItsLine) {
    auto runtime = start_runtime({{"a.js", "globalThis.__frame = function () {\n\n  throw new Error('boom');\n};"}});
    ASSERT_TRUE(runtime);
    auto result = runtime->run_frame(0, 0);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Error: boom (frame:3)");
}

// The promise job queued by `later` drains before __frame runs, so `seen` reads "micro,frame"
// rather than "frame" alone.
TEST(ScriptRuntimeFrame, MicrotasksQueuedBetweenFramesRunBeforeTheFrame) {
    auto runtime = start_runtime({{"a.js", "var seen = [];"
                                           "globalThis.later = function () { Promise.resolve().then(() => seen.push('micro')); };"
                                           "globalThis.__frame = function () { seen.push('frame'); QZN.log(seen.join()); };"}});
    ASSERT_TRUE(runtime);
    runtime->call_global("later", {});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(runtime->run_frame(0, 0).ok());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[игра] micro,frame\n");
}

// A missing global like __resize is skipped silently. A throwing one prints a single stderr line
// with its name and line, and the runtime keeps running frames afterwards.
TEST(ScriptRuntimeCallGlobal, MissingGlobalsDoNothingAndThrowsArePrintedOnce) {
    auto runtime = start_runtime(with_frame({{"a.js", "globalThis.__input = function () {\n  throw new Error('no');\n};"
                                                      "globalThis.echo = function (n, s) { QZN.log(typeof n, n, typeof s, s); };"}}));
    ASSERT_TRUE(runtime);
    testing::internal::CaptureStderr();
    runtime->call_global("__resize", {1.0});
    runtime->call_global("__input", {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ошибка JS: Error: no (__input:2)\n");
    EXPECT_TRUE(runtime->run_frame(0, 0).ok());
    // A double argument arrives as a JS number and a std::string as a JS string, including an
    // empty one.
    EXPECT_EQ(logged_by(*runtime, "echo", {2.5, std::string("")}), "[игра] number 2.5 string \n");
}

// Lengths: draws is 2621440 floats, which is 10 MiB, head 320, layers 385 and lamps 16384. The
// last valid index of each is written at startup.
TEST(SharedArrays, ScriptWritesAreSeenNativelyWithoutCopy) {
    auto runtime = start_runtime(with_frame({{"a.js",
        "QZN.head[5] = 3; QZN.layers[384] = 7; QZN.lamps[16383] = 9; QZN.draws[2621439] = 11;"
        "globalThis.sizes = function () { QZN.log(QZN.draws.length, QZN.head.length, QZN.layers.length,"
        " QZN.lamps.length, QZN.draws instanceof Float32Array); };"
        "globalThis.write = function () { QZN.head[0] = 42; };"}}));
    ASSERT_TRUE(runtime);
    EXPECT_EQ(logged_by(*runtime, "sizes"), "[игра] 2621440 320 385 16384 true\n");
    // The pointer is taken once and read again after `write`, so a change seen through it shows
    // both sides use one buffer.
    const float* head = runtime->head_view().data();
    EXPECT_EQ(head[5], 3.0f);
    EXPECT_EQ(runtime->layers_view()[384], 7.0f);
    EXPECT_EQ(runtime->draws_view()[2621439], 11.0f);
    runtime->call_global("write", {});
    EXPECT_EQ(head[0], 42.0f);  // the same memory, read again after the write
    // lamps_view(n) yields 16 floats per lamp: 2 gives 32 and 0 gives 0. For 5000 it is capped at
    // the whole 16384-float array.
    EXPECT_EQ(runtime->lamps_view(5000).size(), 16384u);
    EXPECT_EQ(runtime->lamps_view(0).size(), 0u);
    EXPECT_EQ(runtime->lamps_view(2).size(), 32u);
}

// All 27 listed natives must report length 0, and `new` on one must throw TypeError. 38 is the
// full count of QZN's enumerable keys.
TEST(BridgeObject, NativesAreLengthZeroPlainFunctionsThatRefuseNew) {
    auto runtime = start_runtime(with_frame({{"a.js",
        "globalThis.check = function () {"
        "  var names = ['log','c2d','pointerLock','quit','renderTarget','send','audio','audioBuf','audioTime',"
        "   'audioRate','measure','image','c2dGet','geo','dropGeo','voxWorld','voxTables','voxMesh','clock',"
        "   'audioDecode','audioDecoded','storeLoad','storeSave','dropCanvas','dropImage','audioEnded','c2dPng'];"
        "  var lengths = names.every(n => typeof QZN[n] === 'function' && QZN[n].length === 0);"
        "  var threw = false; try { new QZN.log(); } catch (e) { threw = e instanceof TypeError; }"
        "  QZN.log(lengths, threw, Object.keys(QZN).length);"
        "};"}}));
    ASSERT_TRUE(runtime);
    EXPECT_EQ(logged_by(*runtime, "check"), "[игра] true true 38\n");
}

// callback calls its function with the given `this` and arguments and returns the result, here
// 1+2+3=6. A throw goes to __report and yields null. A non-function reports a TypeError. The key
// is absent from Object.keys, giving -1.
TEST(BridgeObject, CallbackCallsAFunctionAndReportsWhatItThrows) {
    auto runtime = start_runtime(with_frame({{"a.js",
        "var reported = [];"
        "globalThis.__report = function (e) { reported.push(String(e)); if (e === 'fatal') throw 'from report'; };"
        "function add(a, b) { return this.base + a + b; }"
        "globalThis.check = function () {"
        "  var sum = QZN.callback(add, { base: 1 }, 2, 3);"
        "  var after = QZN.callback(function () { throw new Error('one'); });"
        "  var reached = 'no';"
        "  try { QZN.callback(function () { throw 'fatal'; }); } catch (e) { reached = e; }"
        "  QZN.callback(5);"
        "  QZN.log(sum, after, reached, reported.join('|'), Object.keys(QZN).indexOf('callback'));"
        "};"
        "globalThis.unreported = function () {"
        "  delete globalThis.__report;"
        "  try { QZN.callback(function () { throw new Error('two'); }); } catch (e) { QZN.log('caller', e.message); }"
        "};"}}));
    ASSERT_TRUE(runtime);
    // What the report itself throws is printed and goes no further.
    testing::internal::CaptureStderr();
    // 'fatal' makes __report throw. That is printed to stderr, and `reached` stays "no", so
    // nothing reaches the caller.
    EXPECT_EQ(logged_by(*runtime, "check"),
              "[игра] 6 null no Error: one|fatal|TypeError: callback is not a function -1\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ошибка JS: from report (__report:1)\n");
    // With __report deleted, the error from the callback reaches the caller's catch instead.
    EXPECT_EQ(logged_by(*runtime, "unreported"), "[игра] caller two\n");
}

TEST(BridgeObject, StartupPropertiesComeFromTheRuntimeArguments) {
    auto runtime = start_runtime(with_frame({{"a.js",
        "globalThis.show = function () { QZN.log(QZN.width, QZN.height, QZN.scale, typeof QZN.bridge,"
        " typeof QZN.dump, typeof QZN.domDump, typeof QZN.touch); };"}}));
    ASSERT_TRUE(runtime);
    // The four flags arrive as booleans, and size and scale come from the harness arguments.
    EXPECT_EQ(logged_by(*runtime, "show"), "[игра] 800 600 1.5 boolean boolean boolean boolean\n");
}

TEST(BridgeConversions, LoggedValuesFollowTheTextConversion) {
    auto runtime = start_runtime(with_frame({{"a.js",
        "globalThis.show = function () { QZN.log(3, 2.5, -0, 1e21, NaN, true, null, undefined,"
        " new Float32Array(2), Infinity, -Infinity, 0.1, {}, [1, 2], new Int16Array([4, 5]), 'текст'); };"
        "globalThis.empty = function () { QZN.log(); };"}}));
    ASSERT_TRUE(runtime);
    // -0 prints as 0, 1e21 in full digits, undefined as null, Infinity as inf and a Float32Array
    // as [object]. An Int16Array joins like an array.
    EXPECT_EQ(logged_by(*runtime, "show"),
              "[игра] 3 2.5 0 1000000000000000000000 NaN true null null [object] inf -inf 0.1 [object Object] 1,2 "
              "4,5 текст\n");
    EXPECT_EQ(logged_by(*runtime, "empty"), "[игра] \n");
}

TEST(BridgeConversions, IdsSaturateAsUnsigned32Bit) {
    auto runtime = start_runtime(with_frame({{"a.js",
        "globalThis.drops = function () { [-5, NaN, Infinity, 5e9, 7.9, ' 12 ', '12px', true]"
        ".forEach(v => QZN.dropGeo(v)); };"}}));
    ASSERT_TRUE(runtime);
    // Drains anything queued during startup so only the drops made here are read.
    take_pending_geometry();
    runtime->call_global("drops", {});
    std::vector<uint32_t> ids;
    for (const PendingGeometry& geometry : take_pending_geometry()) ids.push_back(geometry.id);
    // Trace: -5, NaN and Infinity give 0, 5e9 saturates at 4294967295, 7.9 truncates to 7, ' 12 '
    // parses as 12, '12px' gives 0 and true gives 1.
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 0, 0, 4294967295u, 7, 12, 0, 1}));
}

TEST(BridgeConversions, AThrowingStringConversionStopsTheNativeAndReachesTheScript) {
    auto runtime = start_runtime(with_frame({{"a.js",
        "globalThis.bad = function () {"
        "  try { QZN.log('before', {toString() { throw new Error('conv'); }}); }"
        "  catch (e) { QZN.log('caught', e.message); }"
        "};"}}));
    ASSERT_TRUE(runtime);
    // 'before' is never printed: the conversion throw stops the whole log call and reaches the
    // script's catch.
    EXPECT_EQ(logged_by(*runtime, "bad"), "[игра] caught conv\n");
}

TEST(BridgeResults, NativesAnswerTheirResultKinds) {
    auto runtime = start_runtime(with_frame({{"a.js",
        "globalThis.kinds = function () { var e = QZN.audioEnded();"
        " QZN.log(Array.isArray(e), e.length, typeof QZN.clock(), QZN.c2d(1, 2, 3, '[]') === undefined); };"}}));
    ASSERT_TRUE(runtime);
    // audioEnded answers an empty array, clock a number and c2d undefined.
    EXPECT_EQ(logged_by(*runtime, "kinds"), "[игра] true 0 number true\n");
}

TEST(BridgeResults, AVoxelStoreViewIsNativeMemory) {
    // A block written through the view is what the mesher reads: one cube
    // gives a mesh, air gives an empty one.
    auto runtime = start_runtime(with_frame({{"a.js",
        "var world = QZN.voxWorld(16, 4); QZN.voxTables('{}');"
        "globalThis.mesh = function () { return QZN.voxMesh(0, 0, new Uint32Array(0), new Uint32Array(0),"
        " new Float32Array(0)); };"
        "globalThis.check = function () { var air = mesh(); world[16 * (1 + 16 * 1) + 1] = 1; var cube = mesh();"
        " QZN.log(world instanceof Uint8Array, world.length, cube.length > air.length); };"}}));
    ASSERT_TRUE(runtime);
    // voxWorld(16, 4) gives 16*16*4 = 1024 bytes. Index 16*(1+16*1)+1 = 273 is set to 1 between
    // the two meshes, so the second mesh comes out longer.
    EXPECT_EQ(logged_by(*runtime, "check"), "[игра] true 1024 true\n");
}

TEST(BridgeResults, BytesLongerThanAScriptArrayTakesAreAnsweredEmptyWithALine) {
    static_assert(max_script_bytes == size_t{1} << 32, "a Uint8Array holds at most 2^32 bytes");
    testing::internal::CaptureStderr();
    // With a limit of 10, exactly 10 bytes pass unchanged and print nothing, while 11 bytes come
    // back empty with one stderr line.
    EXPECT_EQ(bytes_for_script(std::vector<uint8_t>(10, 7), 10), std::vector<uint8_t>(10, 7));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(bytes_for_script(std::vector<uint8_t>(11, 7), 10).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ответ натива: 11 байт больше предела массива 10, отдан пустым\n");
}

TEST(ScriptRuntimeHeap, HeapFiguresAreWholeMebibytes) {
    auto runtime = start_runtime(with_frame({}));
    ASSERT_TRUE(runtime);
    const HeapStatsMib stats = runtime->heap_stats_mib();
    EXPECT_LT(stats.used, 64u);
    // 2621440 draw floats at 4 bytes each is 10485760 bytes, exactly 10 MiB, so external memory
    // can't be lower.
    EXPECT_GE(stats.external, 10u);  // the shared draw records alone are 10 MiB
}

}  // namespace
}  // namespace qz
