#pragma once
// Decoding of sound files that the script hands over (as the file's bytes,
// or as Base64 text), and the store of the last decoded file, fetched
// channel by channel. Main thread only; the whole file is decoded at once.

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qz {

struct DecodedInfo {
    double sample_rate = 0;
    size_t channel_count = 0;
    size_t frame_count = 0;
};

// The channels of the last successful decode.
struct DecodedAudio {
    std::mutex mutex;
    std::vector<std::vector<float>> channels;
};
DecodedAudio& decoded_audio();

// Decodes the file's default audio track into separate channels of f32
// samples and keeps them in the store. Failure (unknown container, no
// track, unsupported codec, nothing decoded): nothing, and the store keeps
// what it held.
std::optional<DecodedInfo> decode_audio_file(std::span<const uint8_t> file);

// The same for the file's bytes as Base64 text (white space around it
// allowed); bad Base64 fails too.
std::optional<DecodedInfo> decode_audio(std::string_view base64_text);

// Decodes raw file bytes without touching the store.
std::optional<std::vector<std::vector<float>>> decode_audio_bytes(std::span<const uint8_t> bytes,
                                                                  double& sample_rate);

// One stored channel as little-endian f32 bytes; empty past the last channel.
std::vector<uint8_t> take_decoded_audio(size_t channel);

}  // namespace qz
