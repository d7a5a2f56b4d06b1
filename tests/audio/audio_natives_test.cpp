/*
 * Calls the audio natives directly, each case on a fresh thread so it starts with an empty engine
 * slot, and checks when AUDIO_ENGINE comes into being and what the natives answer with and without
 * a device. The cases cover a query of ended sources before any other call, audio switched off
 * through QZ_NOAUDIO, buffer registrations that are refused, and a real stream on the dummy SDL
 * driver that plays a short buffer to its end.
 */
#include "audio/audio_natives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "audio/audio_engine.h"
#include "native_calls.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::call;
using test::on_fresh_thread;

TEST(AudioNatives, EndedBeforeAnyOtherCallLeavesTheSlotEmpty) {
    on_fresh_thread([] {
        const NativeResult ended = call(audio_ended_native);
        // Index 5 is expected to be the vector of ended ids, the alternative that std::get reads
        // next; this query alone must not create the engine.
        ASSERT_EQ(ended.index(), 5u);
        EXPECT_TRUE(std::get<std::vector<double>>(ended).empty());
        EXPECT_EQ(AUDIO_ENGINE, nullptr);
    });
}

TEST(AudioNatives, SwitchedOffAudioAnswers48000AndTimeZero) {
    for (const char* value : {"", "0"}) {
        const test::ScopedEnv off("QZ_NOAUDIO", value);
        on_fresh_thread([] {
            EXPECT_EQ(std::get<double>(call(audio_time_native)), 0.0);
            // The time query created the engine, but with audio switched off it has no stream,
            // whichever of the two values the variable holds.
            ASSERT_NE(AUDIO_ENGINE, nullptr);
            EXPECT_FALSE(AUDIO_ENGINE->has_stream());
            EXPECT_EQ(std::get<double>(call(audio_rate_native)), 48000.0);
            EXPECT_EQ(call(audio_native, {std::string("[]")}).index(), 0u);
            EXPECT_EQ(call(audio_buf_native, {3.0, 22050.0, std::vector<float>(1000, 0.5f)}).index(), 0u);
            EXPECT_TRUE(std::get<std::vector<double>>(call(audio_ended_native)).empty());
        });
    }
}

TEST(AudioNatives, UnacceptableBufferRegistrationsDoNotStartTheEngine) {
    on_fresh_thread([] {
        // A zero, NaN or negative rate, missing samples, or empty samples with an extra undefined
        // argument: none of these may create the engine.
        call(audio_buf_native, {3.0, 0.0, std::vector<float>(10, 0.5f)});
        call(audio_buf_native, {3.0, NAN, std::vector<float>(10, 0.5f)});
        call(audio_buf_native, {3.0, -44100.0, std::vector<float>(10, 0.5f)});
        call(audio_buf_native, {3.0});
        call(audio_buf_native, {3.0, 44100.0, std::vector<float>{}, Undefined{}});
        EXPECT_EQ(AUDIO_ENGINE, nullptr);
    });
}

TEST(AudioNatives, TheDummyDeviceRendersAndReportsEndedSources) {
    const test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    on_fresh_thread([] {
        const double rate = std::get<double>(call(audio_rate_native));
        ASSERT_NE(AUDIO_ENGINE, nullptr);
        EXPECT_TRUE(AUDIO_ENGINE->has_stream());
        EXPECT_GT(rate, 0);
        call(audio_buf_native, {9.0, rate, std::vector<float>(100, 0.25f)});
        call(audio_native, {std::string(R"([["n",4,"buf"],["o",4,"buffer",9],["c",4,0],["st",4,0,0]])")});
        std::vector<double> ended;
        // Rendering runs on the device's own thread, so the ended id is polled every 10 ms for up
        // to 5 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ended.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ended = std::get<std::vector<double>>(call(audio_ended_native));
        }
        EXPECT_EQ(ended, std::vector<double>{4});
        EXPECT_GT(std::get<double>(call(audio_time_native)), 0.0);
    });
}

}  // namespace
}  // namespace qz
