#pragma once
// Strict standard Base64 (the standard alphabet, with padding).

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

}  // namespace qz
