// audio.js in the player's script runtime, its natives replaced by
// recorders: the checks of audio_js_checks.js throw on any failure.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "qz_scripts.h"
#include "support/paths.h"
#include "support/player_run.h"
#include "support/script_harness.h"

namespace qz {
namespace {

TEST(AudioJs, BehavesAsTheWebAudioFrontEnd) {
    std::ifstream in(test::source_dir() + "/tests/audio/audio_js_checks.js");
    const std::string checks{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(checks.empty());
    // After the prelude, which reports the exceptions of callbacks.
    const ScriptList scripts = test::with_frame({{"prelude.js", std::string(scripts::prelude_js)},
                                                 {"audio.js", std::string(scripts::audio_js)},
                                                 {"audio_js_checks.js", checks}});
    EXPECT_EQ(test::startup_error(scripts), "");
}

// decodeAudioData decodes at once but, as in a browser, calls back and
// settles its promise only after the call has returned, in the order of the
// calls; a callback that throws is reported and calls nothing else. File 1
// decodes to two channels, file 2 fails, file 3 decodes to one channel.
TEST(AudioJs, DecodingCallsBackAfterTheCallInTheOrderOfTheCalls) {
    const std::string game = R"(
        QZN.audioRate = () => 48000;
        QZN.audioTime = () => 0;
        QZN.audio = () => {};
        QZN.audioEnded = () => [];
        const files = { 1: [48000, 2, 3], 2: null, 3: [22050, 1, 2] };
        const channels = { 1: [[0.5, -0.5, 0.25], [1, 0, -1]], 3: [[0.25, 0.75]] };
        let file = 0;
        QZN.audioDecode = (words, length) => {
          file = new Uint8Array(words.buffer, words.byteOffset, length)[0];
          return files[file];
        };
        QZN.audioDecoded = (c) => new Uint8Array(new Float32Array(channels[file][c]).buffer);
        const bytes = (n) => new Uint8Array([n]).buffer;
        const shape = (b) => [b.sampleRate, b.numberOfChannels, b.length, b.duration === b.length / b.sampleRate,
                              Array.from(b.getChannelData(b.numberOfChannels - 1))].join(' ');

        const ctx = new AudioContext();
        let pending = 0;
        let started = 0;
        // A loader that counts its files after each call.
        ctx.decodeAudioData(bytes(1), (b) => { QZN.log('ok 1', shape(b)); if (--pending === 0) started++; });
        pending++;
        const failing = ctx.decodeAudioData(bytes(2), null, (e) => QZN.log('fail 2', e.message));
        failing.catch((e) => QZN.log('rejected 2', e.message));
        ctx.decodeAudioData(bytes(3)).then((b) => QZN.log('resolved 3', shape(b)));
        ctx.decodeAudioData(bytes(3), () => { throw new Error('in ok'); }, () => QZN.log('never'))
          .then(() => QZN.log('resolved 4'));
        QZN.log('returned', pending, started, failing instanceof Promise);
        globalThis.frame = () => QZN.log('started', started);
    )";
    testing::internal::CaptureStdout();
    auto runtime = test::start_runtime({{"prelude.js", std::string(scripts::prelude_js)},
                                        {"audio.js", std::string(scripts::audio_js)},
                                        {"game.js", game}});
    ASSERT_NE(runtime, nullptr);
    const Result<void> ran = runtime->run_frame(1 / 60.0, 1 / 60.0);
    EXPECT_TRUE(ran.ok()) << (ran.ok() ? "" : ran.error());
    EXPECT_EQ(test::without_stack_lines(testing::internal::GetCapturedStdout()),
              "[игра] returned 1 0 true\n"
              "[игра] ok 1 48000 2 3 true 1,0,-1\n"
              "[игра] fail 2 decodeAudioData: unsupported or broken audio file\n"
              "[игра] error: Error: in ok\n"
              "[игра] rejected 2 decodeAudioData: unsupported or broken audio file\n"
              "[игра] resolved 3 22050 1 2 true 0.25,0.75\n"
              "[игра] resolved 4\n"
              "[игра] started 1\n");
}

// A game that makes a new buffer for every sound must not keep them all,
// even when its sources never end: once collected, each registered buffer is
// released on the audio thread.
// Disabled until ScriptRuntime::run_frame enters the isolate before it runs
// the platform's tasks (the finalization callbacks run there).
TEST(AudioJs, BuffersTheScriptDropsAreReleased) {
    const std::string game = R"(
        const released = [];
        QZN.audioRate = () => 48000;
        QZN.audioTime = () => 0;
        QZN.audioBuf = () => {};
        QZN.audioEnded = () => [];
        QZN.audio = (text) => {
          for (const command of JSON.parse(text)) if (command[0] === 'xb') released.push(command[1]);
        };
        const ctx = new AudioContext();
        let frames = 0;
        globalThis.__frame = function () {
          for (let i = 0; i < 20; i++) {
            const buffer = ctx.createBuffer(1, 48000, 48000);
            const source = ctx.createBufferSource();
            source.buffer = buffer;
            // Never reported as ended, as without an output device.
            source.start();
          }
          __flushAudio();
          frames++;
          globalThis.__released = released.length;
          if (frames === 300 && released.length === 0) throw new Error('no buffer was released');
        };
    )";
    auto runtime = test::start_runtime(test::with_frame({{"audio.js", std::string(scripts::audio_js)}, {"game.js", game}}));
    ASSERT_NE(runtime, nullptr);
    for (int frame = 0; frame < 300; ++frame) {
        const Result<void> ran = runtime->run_frame(frame / 60.0, 1 / 60.0);
        ASSERT_TRUE(ran.ok()) << ran.error();
    }
}

}  // namespace
}  // namespace qz
