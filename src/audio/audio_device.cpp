#include "audio/audio_device.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdarg>

namespace qz {
namespace {

// ALSA prints "ALSA lib ..." lines to standard error when the default device
// does not exist; the player reports that itself.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa() { snd_lib_error_set_handler(ignore_alsa_error); }

void forward_samples(void* user, Uint8* bytes, int length) {
    auto* callback = static_cast<AudioStream::Callback*>(user);
    const size_t count = static_cast<size_t>(length) / sizeof(float);
    (*callback)(std::span<float>(reinterpret_cast<float*>(bytes), count));
}

}  // namespace

AudioStream::AudioStream(uint32_t device, std::unique_ptr<Callback> callback)
    : device_(device), callback_(std::move(callback)) {}

AudioStream::~AudioStream() {
    // Waits for a running callback to finish before the state it uses goes.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

DeviceQuery query_default_output() {
    silence_alsa();
    DeviceQuery query;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return query;
    // 0: the driver knows of no output device; -1: it cannot tell.
    if (SDL_GetNumAudioDevices(0) == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return query;
    }
    SDL_AudioSpec spec{};
    char* name = nullptr;
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0) {
        SDL_free(name);
        if (spec.channels > 0) query.config.channels = spec.channels;
        if (spec.freq > 0) query.config.sample_rate = spec.freq;
    }
    query.found = true;
    return query;
}

StreamOpening open_default_output(const DeviceConfig& config, AudioStream::Callback callback) {
    StreamOpening opening;
    auto owned = std::make_unique<AudioStream::Callback>(std::move(callback));
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(config.sample_rate);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(config.channels);
    // Without SDL_AUDIO_ALLOW_SAMPLES_CHANGE the callback always gets this
    // many frames, whatever the driver buffers below it.
    wanted.samples = static_cast<Uint16>(config.buffer_frames);
    wanted.callback = forward_samples;
    wanted.userdata = owned.get();
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        opening.error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return opening;
    }
    opening.stream = std::make_unique<AudioStream>(device, std::move(owned));
    SDL_PauseAudioDevice(device, 0);
    return opening;
}

}  // namespace qz
