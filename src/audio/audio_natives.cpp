#include "audio/audio_natives.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/audio_decode.h"
#include "audio/audio_engine.h"

namespace qz {

double native_audio_time() { return audio_engine().audio_time(); }

double native_audio_rate() { return audio_engine().sample_rate(); }

void native_audio(std::string text) { audio_engine().send_commands(std::move(text)); }

void native_audio_buf(uint32_t id, float sample_rate, std::vector<SampleChannel> channels) {
    audio_engine().send_buffer(SampleBuffer{id, sample_rate, std::move(channels)});
}

std::vector<uint32_t> native_audio_ended() {
    if (!AUDIO_ENGINE) return {};
    return AUDIO_ENGINE->take_ended();
}

NativeResult audio_time_native(const NativeArgs&) { return native_audio_time(); }

NativeResult audio_rate_native(const NativeArgs&) { return native_audio_rate(); }

NativeResult audio_native(const NativeArgs& args) {
    native_audio(to_text(args[0]));
    return Undefined{};
}

NativeResult audio_buf_native(const NativeArgs& args) {
    const uint32_t id = to_u32(args[0]);
    const float rate = args.size() < 2 ? 44100.0f : to_f32(args[1]);
    // Channels: the third and fourth arguments that are non-empty
    // Float32Arrays, in that order, copied once and shared from then on.
    std::vector<SampleChannel> channels;
    for (const size_t index : {size_t{2}, size_t{3}}) {
        const std::vector<float>* samples = as_float_list(args[index]);
        if (samples != nullptr && !samples->empty()) {
            channels.push_back(std::make_shared<const std::vector<float>>(*samples));
        }
    }
    if (!channels.empty() && std::isfinite(rate) && rate > 0) native_audio_buf(id, rate, std::move(channels));
    return Undefined{};
}

NativeResult audio_ended_native(const NativeArgs&) {
    std::vector<double> ids;
    for (const uint32_t id : native_audio_ended()) ids.push_back(id);
    return ids;
}

NativeResult audio_decode_native(const NativeArgs& args) {
    // The file's bytes come as a Uint32Array over them, padded to whole
    // words, with the byte length beside it: the bridge copies that in one
    // piece, where Base64 text would be built character by character in
    // script. Any other argument is read as Base64 text.
    std::optional<DecodedInfo> info;
    if (const std::vector<uint32_t>* words = as_u32_list(args[0])) {
        const uint64_t length = std::min<uint64_t>(to_u64(args[1]), words->size() * sizeof(uint32_t));
        info = decode_audio_file(std::span(reinterpret_cast<const uint8_t*>(words->data()), length));
    } else {
        info = decode_audio(to_text(args[0]));
    }
    if (!info) return Null{};
    return std::vector<double>{info->sample_rate, static_cast<double>(info->channel_count),
                               static_cast<double>(info->frame_count)};
}

NativeResult audio_decoded_native(const NativeArgs& args) { return take_decoded_audio(to_u32(args[0])); }

}  // namespace qz
