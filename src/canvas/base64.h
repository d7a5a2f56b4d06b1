#pragma once
// Base64 text (the standard alphabet, as btoa writes it) to bytes.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qz {

// Padding is optional; any other character outside the alphabet, or a length
// that no encoder writes, gives no bytes.
std::optional<std::vector<uint8_t>> decode_base64(std::string_view text);

}  // namespace qz
