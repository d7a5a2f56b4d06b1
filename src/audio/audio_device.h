#pragma once
// The system's default output device through SDL's audio: 32-bit float
// samples at the device's own rate and channel count, fed by a callback on
// SDL's audio thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace qz {

// An open, playing output stream; closing it stops the callback.
class AudioStream {
public:
    using Callback = std::function<void(std::span<float>)>;
    AudioStream(uint32_t device, std::unique_ptr<Callback> callback);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

private:
    uint32_t device_;
    std::unique_ptr<Callback> callback_;
};

// The device buffer: 1024 frames (21 ms at 48 kHz) keep the audio clock
// and a sound started in a frame close to what is heard, where SDL's
// default of 4096 frames would let them lag by up to 85 ms.
inline constexpr int device_buffer_frames = 1024;

struct DeviceConfig {
    int channels = 2;
    double sample_rate = 48000;
    int buffer_frames = device_buffer_frames;
};

struct DeviceQuery {
    bool found = false;
    DeviceConfig config;
};

// Looks for the default output device and its configuration (drivers that
// cannot describe their default device get 48000 Hz stereo, which SDL
// converts to whatever the device takes). Keeps ALSA from printing its own
// diagnostics when no sound card exists.
DeviceQuery query_default_output();

// Opens the default device with the configuration and starts playback.
// Failure: the error text.
struct StreamOpening {
    std::unique_ptr<AudioStream> stream;
    std::string error;
};
StreamOpening open_default_output(const DeviceConfig& config, AudioStream::Callback callback);

}  // namespace qz
