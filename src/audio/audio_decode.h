#pragma once
// Decoding of sound files that the script hands over as Base64 text, and
// the store of the last decoded file, fetched channel by channel. Main
// thread only; the whole file is decoded at once.

#include <cstdint>
#include <mutex>
#include <optional>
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
// samples. Failure (bad Base64, unknown container, no track, unsupported
// codec, nothing decoded): nothing, and the store keeps what it held.
std::optional<DecodedInfo> decode_audio(std::string_view base64_text);

// Decodes raw file bytes without touching the store.
std::optional<std::vector<std::vector<float>>> decode_audio_bytes(const std::vector<uint8_t>& bytes,
                                                                  double& sample_rate);

// One stored channel as little-endian f32 bytes; empty past the last channel.
std::vector<uint8_t> take_decoded_audio(size_t channel);

}  // namespace qz
