/*
 * Decodes and encodes standard Base64 through one 64-letter alphabet. A 256-entry table, built at
 * compile time, maps each byte to its 6-bit value, or to a marker for bytes outside the alphabet.
 * Decoding reads four letters per group into 24 bits and emits up to three bytes; encoding does
 * the reverse and pads the last group with '='.
 */
#include "base/base64.h"

#include <array>

namespace qz {
namespace {

constexpr uint8_t invalid = 0xff;

constexpr std::string_view letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<uint8_t, 256> make_alphabet() {
    std::array<uint8_t, 256> table{};
    table.fill(invalid);
    for (size_t i = 0; i < letters.size(); ++i) table[static_cast<uint8_t>(letters[i])] = static_cast<uint8_t>(i);
    return table;
}

constexpr std::array<uint8_t, 256> alphabet = make_alphabet();

}  // namespace

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) {
    // Only whole groups of four letters are read: a length of 5, for example, fails before
    // anything is decoded.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t group = 0; group < text.size(); group += 4) {
        const bool last = group + 4 == text.size();
        size_t padding = 0;
        if (last) {
            // Padding counts only in the final group. An '=' elsewhere, or an '=' in the third
            // place alone, is looked up in the table and fails as invalid.
            if (text[group + 3] == '=') padding = text[group + 2] == '=' ? 2 : 1;
        }
        uint32_t bits = 0;
        for (size_t i = 0; i < 4; ++i) {
            uint8_t value = 0;
            if (i < 4 - padding) {
                value = alphabet[static_cast<uint8_t>(text[group + i])];
                if (value == invalid) return std::nullopt;
            }
            // Padded places shift in zero bits, so the group still fills 24 bits. For "TQ==" the
            // bits are 0x4D0000: one byte, 0x4D, is kept, and the low 16 bits are zero, so the
            // text passes.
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

void append_base64(std::span<const uint8_t> bytes, std::string& out) {
    // (n + 2) / 3 * 4 rounds up to whole groups: 4 bytes need 8 letters.
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t bits = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += letters[bits >> 18];
        out += letters[(bits >> 12) & 63];
        out += letters[(bits >> 6) & 63];
        out += letters[bits & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest == 0) return;
    // A tail of one byte uses only its top 12 bits for two letters and gets "=="; a tail of two
    // bytes gets three letters and one '='.
    const uint32_t bits = (uint32_t{bytes[i]} << 16) | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    out += letters[bits >> 18];
    out += letters[(bits >> 12) & 63];
    out += rest == 2 ? letters[(bits >> 6) & 63] : '=';
    out += '=';
}

}  // namespace qz
