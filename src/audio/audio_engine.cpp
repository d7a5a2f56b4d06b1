/*
 * Creates the per-thread audio engine on first use: it probes the default device, builds the graph
 * and output around the device's rate and channel count, and opens a stream whose callback renders
 * from them. If QZ_NOAUDIO is set, no device is found or opening fails, the engine is silent: its
 * channel is closed and it has no stream.
 */
#include "audio/audio_engine.h"

#include <cstdio>

#include "audio/audio_output.h"
#include "base/env.h"
#include "base/text.h"

namespace qz {

thread_local std::unique_ptr<AudioEngine> AUDIO_ENGINE;

namespace {
constexpr double silent_rate = 48000;
}

AudioEngine::AudioEngine(std::shared_ptr<AudioChannel> sender, std::unique_ptr<AudioStream> stream,
                         std::shared_ptr<AudioShared> shared, double sample_rate)
    : sender_(std::move(sender)),
      stream_(std::move(stream)),
      shared_(std::move(shared)),
      sample_rate_(sample_rate) {}

// Time is frames rendered over the rate; 96000 frames at 48000 Hz give 2.0 s.
double AudioEngine::audio_time() const {
    return static_cast<double>(shared_->frames_rendered.load(std::memory_order_acquire)) / sample_rate_;
}

void AudioEngine::send_commands(std::string text) { (void)sender_->send(std::move(text)); }

void AudioEngine::send_buffer(SampleBuffer buffer) { (void)sender_->send(std::move(buffer)); }

std::vector<uint32_t> AudioEngine::take_ended() { return shared_->take_ended(); }

std::unique_ptr<AudioEngine> start_audio() {
    auto channel = std::make_shared<AudioChannel>();
    auto shared = std::make_shared<AudioShared>();
    const auto silent = [&](double rate) {
        // Closing makes every later send fail and release its message.
        channel->close();
        return std::make_unique<AudioEngine>(channel, nullptr, shared, rate);
    };

    if (env_set("QZ_NOAUDIO")) return silent(silent_rate);
    const DeviceQuery query = query_default_output();
    if (!query.found) {
        std::fputs("звук: нет устройства вывода\n", stderr);
        return silent(silent_rate);
    }

    const DeviceConfig config = query.config;
    AudioGraph graph(config.sample_rate, shared, env_set("QZ_AUDIO_DEBUG"));
    auto output = std::make_shared<AudioOutput>(std::move(graph), channel, config.channels);
    StreamOpening opening = open_default_output(
        config, [output](std::span<float> samples) { audio_output_callback(*output, samples); });
    if (!opening.stream) {
        std::fprintf(stderr, "звук: %s\n", one_line_text(opening.error).c_str());
        return silent(config.sample_rate);
    }
    return std::make_unique<AudioEngine>(channel, std::move(opening.stream), shared, config.sample_rate);
}

AudioEngine& audio_engine() {
    if (!AUDIO_ENGINE) AUDIO_ENGINE = start_audio();
    return *AUDIO_ENGINE;
}

}  // namespace qz
