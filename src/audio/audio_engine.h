#pragma once
// The main thread's handle of the audio engine: the sending end of the
// command channel, the output stream (or none), the rendered-frame counter
// and ended list shared with the audio thread, and the sample rate. Made
// once, by the first audio native that needs it, and kept until exit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_channel.h"
#include "audio/audio_device.h"
#include "audio/audio_graph.h"

namespace qz {

class AudioEngine {
public:
    AudioEngine(std::shared_ptr<AudioChannel> sender, std::unique_ptr<AudioStream> stream,
                std::shared_ptr<AudioShared> shared, double sample_rate);

    double sample_rate() const { return sample_rate_; }
    // Frames rendered so far divided by the sample rate.
    double audio_time() const;
    // Both fail silently once the audio thread is gone (or never was).
    void send_commands(std::string text);
    void send_buffer(SampleBuffer buffer);
    std::vector<uint32_t> take_ended();
    bool has_stream() const { return stream_ != nullptr; }

private:
    std::shared_ptr<AudioChannel> sender_;
    std::unique_ptr<AudioStream> stream_;
    std::shared_ptr<AudioShared> shared_;
    double sample_rate_;
};

// Opens the default output device (unless QZ_NOAUDIO is set) and starts the
// audio thread. Prints "звук: нет устройства вывода" when there is no device.
std::unique_ptr<AudioEngine> start_audio();

// The slot of the main thread; empty until the first audio native needs it.
extern thread_local std::unique_ptr<AudioEngine> AUDIO_ENGINE;

// The engine in the slot, made when the slot is empty.
AudioEngine& audio_engine();

}  // namespace qz
