#pragma once
// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding), read
// strictly: data URLs, put-image data and sound files all arrive this way.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// The decoded bytes, or nothing when the text is not canonical Base64.
std::optional<std::vector<uint8_t>> decode_base64(std::string_view text);

// Canonical Base64 with "=" padding, appended to `out`.
void append_base64(std::span<const uint8_t> bytes, std::string& out);

inline std::string encode_base64(std::span<const uint8_t> bytes) {
    std::string out;
    append_base64(bytes, out);
    return out;
}

}  // namespace qz
