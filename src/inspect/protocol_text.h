#pragma once
// Text conversions between the WebSocket's UTF-8 and the engine inspector's
// 8-bit and 16-bit string views.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qz {

// Invalid sequences are skipped (text frames arrive validated).
std::u16string utf16_from_utf8(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string utf8_from_utf16(std::span<const uint16_t> text);

// Each byte is one code point (U+0000 to U+00FF).
std::string utf8_from_latin1(std::span<const uint8_t> text);

}  // namespace qz
