// audio.js in the player's script runtime, its natives replaced by
// recorders: the checks of audio_js_checks.js throw on any failure.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "qz_scripts.h"
#include "support/paths.h"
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
