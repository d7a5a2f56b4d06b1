/*
 * Decodes standard-alphabet base64 into bytes. It uses a table built at compile time that maps
 * each alphabet character to its 6-bit value and every other byte to -1.
 */
#include "canvas/base64.h"

#include <array>

namespace qz {
namespace {

constexpr std::array<int8_t, 256> make_decode_table() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    }
    return table;
}

constexpr std::array<int8_t, 256> decode_table = make_decode_table();

}  // namespace

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // Trailing '=' of any count is stripped first. A single leftover character carries only 6
    // bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int8_t value = decode_table[static_cast<unsigned char>(c)];
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            bytes.push_back(static_cast<uint8_t>(bits >> 16));
            bytes.push_back(static_cast<uint8_t>(bits >> 8));
            bytes.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Two leftover characters hold 12 bits, the top 8 of them a byte: "QQ" gives 16·64+16 = 1040,
    // and 1040 >> 4 = 65. Three hold 18 bits, enough for two bytes.
    if (count == 2) {
        bytes.push_back(static_cast<uint8_t>(bits >> 4));
    } else if (count == 3) {
        bytes.push_back(static_cast<uint8_t>(bits >> 10));
        bytes.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return bytes;
}

}  // namespace qz
