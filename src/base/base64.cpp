#include "base/base64.h"

#include <algorithm>
#include <array>

namespace qz {
namespace {

constexpr uint8_t invalid = 0xff;

constexpr std::array<uint8_t, 256> make_alphabet() {
    std::array<uint8_t, 256> table{};
    table.fill(invalid);
    constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < letters.size(); ++i) table[static_cast<uint8_t>(letters[i])] = static_cast<uint8_t>(i);
    return table;
}

constexpr std::array<uint8_t, 256> alphabet = make_alphabet();

}  // namespace

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t group = 0; group < text.size(); group += 4) {
        const bool last = group + 4 == text.size();
        size_t padding = 0;
        if (last) {
            if (text[group + 3] == '=') padding = text[group + 2] == '=' ? 2 : 1;
        }
        uint32_t bits = 0;
        for (size_t i = 0; i < 4; ++i) {
            uint8_t value = 0;
            if (i < 4 - padding) {
                value = alphabet[static_cast<uint8_t>(text[group + i])];
                if (value == invalid) return std::nullopt;
            }
            bits = (bits << 6) | value;
        }
        // Bits below the last whole byte must be zero in canonical text.
        if ((padding == 1 && (bits & 0xff) != 0) || (padding == 2 && (bits & 0xffff) != 0)) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(bits >> 16));
        if (padding < 2) bytes.push_back(static_cast<uint8_t>(bits >> 8));
        if (padding < 1) bytes.push_back(static_cast<uint8_t>(bits));
    }
    return bytes;
}

std::string encode_base64(std::span<const uint8_t> bytes) {
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t bits = static_cast<uint32_t>(bytes[i]) << 16;
        if (n > 1) bits |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) bits |= bytes[i + 2];
        text += letters[(bits >> 18) & 63];
        text += letters[(bits >> 12) & 63];
        text += n > 1 ? letters[(bits >> 6) & 63] : '=';
        text += n > 2 ? letters[bits & 63] : '=';
    }
    return text;
}

}  // namespace qz
