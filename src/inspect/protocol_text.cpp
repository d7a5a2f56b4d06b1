/*
 * Converts inspector text to and from UTF-8; UTF-8 to UTF-16 is left to Boost.Locale, while UTF-16
 * and Latin-1 are walked unit by unit through its UTF-8 encoder.
 */
#include "inspect/protocol_text.h"

#include <iterator>

#include <boost/locale/encoding_utf.hpp>
#include <boost/locale/utf.hpp>

namespace qz {
namespace {

using Utf8 = boost::locale::utf::utf_traits<char>;

bool is_high_surrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string utf16_from_utf8(std::string_view text) {
    return boost::locale::conv::utf_to_utf<char16_t>(text.data(), text.data() + text.size());
}

std::string utf8_from_utf16(std::span<const uint16_t> text) {
    std::string out;
    out.reserve(text.size());
    auto sink = std::back_inserter(out);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint16_t unit = text[i];
        boost::locale::utf::code_point code = unit;
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            // A high unit followed by a low one forms one code point: 0xD83D then 0xDE00 give
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra increment skips the low
            // unit.
            code = 0x10000 + ((static_cast<boost::locale::utf::code_point>(unit) - 0xD800) << 10) +
                   (text[i + 1] - 0xDC00u);
            ++i;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            code = 0xFFFD;
        }
        Utf8::encode(code, sink);
    }
    return out;
}

std::string utf8_from_latin1(std::span<const uint8_t> text) {
    std::string out;
    out.reserve(text.size());
    auto sink = std::back_inserter(out);
    // Bytes 0x80 to 0xFF take two UTF-8 bytes each, so the reserved size is only a lower bound.
    for (uint8_t byte : text) Utf8::encode(byte, sink);
    return out;
}

}  // namespace qz
