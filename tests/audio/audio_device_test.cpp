// The engine on SDL's own drivers: the file driver captures what the output
// callback plays, and a system without any output device leaves one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio/audio_device.h"
#include "audio/audio_engine.h"
#include "native_calls.h"
#include "support/temp_dir.h"
#include "audio/audio_natives.h"

namespace qz {
namespace {

using test::call;
using test::on_fresh_thread;

// The disk driver writes the played frames to a file as interleaved float32 pairs. A 440 Hz
// oscillator through a gain set to 0.5 has amplitude 0.5, so each channel's RMS should be 0.5/√2 ≈
// 0.354.
TEST(AudioDevice, ASineAtHalfGainReachesTheDeviceWithRms0354) {
    const test::TempDir dir;
    const std::string capture = dir.path() + "/capture.f32";
    double rate = 0;
    {
        // The variables apply only inside this block; the capture is read after on_fresh_thread
        // has returned.
        const test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        const test::ScopedEnv file("SDL_DISKAUDIOFILE", capture.c_str());
        on_fresh_thread([&] {
            rate = std::get<double>(call(audio_rate_native));
            ASSERT_TRUE(AUDIO_ENGINE->has_stream());
            call(audio_native, {std::string(R"([["n",1,"osc",{}],["n",2,"gain",{}],["p",2,"gain","now",0.5,0,0],
            ["c",1,2],["c",2,0],["st",1,0,0]])")});
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // Waits until the audio clock passes 0.5 s, giving up after five seconds.
            while (std::get<double>(call(audio_time_native)) < 0.5 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }

    std::ifstream in(capture, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // Eight bytes per frame: two float32 channels.
    const size_t frames = bytes.size() / 8;
    ASSERT_GT(frames, 8192u) << "captured " << bytes.size() << " bytes";
    const auto* samples = reinterpret_cast<const float*>(bytes.data());
    // Callbacks before the batch arrived played silence; measure whole
    // periods of 440 Hz from the first sound on.
    size_t start = 0;
    while (start < frames && samples[2 * start] == 0) ++start;
    ASSERT_LT(start + 8192, frames);
    // At 48000 Hz this is exactly 2400 frames. Measuring whole periods keeps a partial cycle from
    // biasing the RMS, and count is rounded down to a multiple of it.
    const size_t period_frames = static_cast<size_t>(rate / 440 * 22);  // 22 periods = 0.05 s
    const size_t count = (frames - start) / period_frames * period_frames;
    double left = 0, right = 0;
    for (size_t i = start; i < start + count; ++i) {
        left += double(samples[2 * i]) * samples[2 * i];
        right += double(samples[2 * i + 1]) * samples[2 * i + 1];
    }
    EXPECT_NEAR(std::sqrt(left / count), 0.5 / std::sqrt(2.0), 0.002);
    EXPECT_NEAR(std::sqrt(right / count), 0.5 / std::sqrt(2.0), 0.002);
}

TEST(AudioDevice, TheDeviceIsFedInBuffersOfAtMost1024Frames) {
    const test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const test::ScopedEnv file("SDL_DISKAUDIOFILE", "/dev/null");
    const DeviceQuery query = query_default_output();
    ASSERT_TRUE(query.found);
    std::atomic<size_t> largest{0}, calls{0};
    const int channels = query.config.channels;
    // The callback only records the largest frames-per-call and the number of calls, and writes
    // silence.
    StreamOpening opening = open_default_output(query.config, [&](std::span<float> samples) {
        largest = std::max(largest.load(), samples.size() / static_cast<size_t>(channels));
        calls += 1;
        std::fill(samples.begin(), samples.end(), 0.0f);
    });
    ASSERT_TRUE(opening.stream) << opening.error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls < 4 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The stream is closed before the checks, so no callback runs after the lambda's captured
    // locals go out of scope.
    opening.stream.reset();
    EXPECT_GE(calls, 4u);
    EXPECT_LE(largest, 1024u);
    EXPECT_GT(largest, 0u);
}

TEST(AudioDevice, WithoutAnyOutputDeviceOneLineIsPrinted) {
    // ALSA without a configuration knows no device at all.
    const test::ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
    // With this configuration ALSA lists no devices. The test expects exactly that one line on
    // stderr, a rate of 48000 and a clock that stays at 0.
    const test::ScopedEnv config("ALSA_CONFIG_PATH", "/dev/null");
    testing::internal::CaptureStderr();
    double rate = 0;
    double time = -1;
    on_fresh_thread([&] {
        rate = std::get<double>(call(audio_rate_native));
        call(audio_native, {std::string(R"([["n",1,"osc",{}],["c",1,0],["st",1,0,0]])")});
        time = std::get<double>(call(audio_time_native));
        EXPECT_FALSE(AUDIO_ENGINE->has_stream());
    });
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "звук: нет устройства вывода\n");
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(time, 0);
}

}  // namespace
}  // namespace qz
