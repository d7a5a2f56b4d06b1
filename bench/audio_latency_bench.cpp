// Latency from a source's start, as a frame's audio flush sends it, to its
// first sample handed to the device, through the engine's own output
// callback on SDL's disk driver (which takes each buffer as the callback
// returns it and paces itself at the buffer's length). Measured with the
// player's device buffer and with SDL's default one, at random moments
// relative to the device's callbacks.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_device.h"
#include "audio/audio_output.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median_ms = 0;
    double worst_ms = 0;
};

Figures measure(const qz::DeviceConfig& config, int trials) {
    auto channel = std::make_shared<qz::AudioChannel>();
    auto output = std::make_shared<qz::AudioOutput>(qz::AudioGraph(config.sample_rate), channel, config.channels);
    std::atomic<bool> armed{false};
    std::atomic<int64_t> heard_at{0};
    qz::StreamOpening opening = qz::open_default_output(config, [&](std::span<float> samples) {
        qz::audio_output_callback(*output, samples);
        if (armed && std::any_of(samples.begin(), samples.end(), [](float s) { return s != 0; })) {
            heard_at = Clock::now().time_since_epoch().count();
            armed = false;
        }
    });
    if (!opening.stream) {
        std::fprintf(stderr, "no device: %s\n", opening.error.c_str());
        return {};
    }
    const auto buffer = std::chrono::duration<double>(config.buffer_frames / config.sample_rate);
    std::mt19937 random(7);
    std::vector<double> latencies;
    for (int trial = 1; trial <= trials; ++trial) {
        // A frame starts at no particular moment of the device's cycle.
        std::this_thread::sleep_for(buffer * std::uniform_real_distribution<double>(1.5, 2.5)(random));
        const std::string id = std::to_string(trial);
        armed = true;
        const auto sent = Clock::now();
        channel->send("[[\"n\"," + id + ",\"osc\"],[\"o\"," + id + ",\"type\",\"square\"],[\"c\"," + id +
                      ",0],[\"st\"," + id + ",0,0]]");
        const auto deadline = sent + std::chrono::seconds(2);
        while (armed && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (armed) continue;
        const auto heard = Clock::time_point(Clock::duration(heard_at.load()));
        latencies.push_back(std::chrono::duration<double, std::milli>(heard - sent).count());
        channel->send("[[\"sp\"," + id + ",0],[\"d\"," + id + "]]");
    }
    opening.stream.reset();
    if (latencies.empty()) return {};
    std::sort(latencies.begin(), latencies.end());
    return {latencies[latencies.size() / 2], latencies.back()};
}

}  // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    constexpr int trials = 40;
    for (const int frames : {qz::device_buffer_frames, 4096}) {
        // Each stream takes SDL's audio with it when it closes.
        const qz::DeviceQuery query = qz::query_default_output();
        if (!query.found) {
            std::fprintf(stderr, "SDL's disk driver is not available\n");
            return 1;
        }
        qz::DeviceConfig config = query.config;
        config.buffer_frames = frames;
        const Figures figures = measure(config, trials);
        std::printf("start() to the first sample at the device, %d-frame buffer at %.0f Hz: median %.1f ms, "
                    "worst %.1f ms (%d starts)%s\n",
                    frames, config.sample_rate, figures.median_ms, figures.worst_ms, trials,
                    frames == qz::device_buffer_frames ? "" : " [SDL's default buffer, for comparison]");
    }
    return 0;
}
