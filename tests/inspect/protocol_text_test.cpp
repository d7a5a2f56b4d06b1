/*
 * Checks the text conversions used for protocol messages: UTF-16 and Latin-1 into UTF-8, and UTF-8
 * into UTF-16.
 */
#include <gtest/gtest.h>

#include "inspect/protocol_text.h"

namespace qz {
namespace {

// A surrogate pair becomes one 4-byte sequence. A high surrogate without a following low one, a
// lone low surrogate, and a pair in reverse order each give EF BF BD, which is U+FFFD, per unit.
TEST(ProtocolText, Utf16BecomesUtf8WithUnpairedSurrogatesReplaced) {
    struct Case {
        std::vector<uint16_t> units;
        std::string utf8;
    };
    const Case cases[] = {
        {{'a', 'b'}, "ab"},
        {{0x043F, 0x0440}, "пр"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xD83D, 'x'}, "\xEF\xBF\xBDx"},
        {{'x', 0xDE00}, "x\xEF\xBF\xBD"},
        {{0xD83D}, "\xEF\xBF\xBD"},
        {{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_from_utf16(c.units), c.utf8);
}

// Each byte is taken as a code point, so 0xE9 becomes the two bytes C3 A9.
TEST(ProtocolText, Latin1BytesAreCodePoints) {
    const std::vector<uint8_t> bytes = {'{', 0xE9, 0xFF, '}'};
    EXPECT_EQ(utf8_from_latin1(bytes), "{\xC3\xA9\xC3\xBF}");
}

// The 4-byte emoji comes back as a surrogate pair.
TEST(ProtocolText, Utf8BecomesUtf16) {
    EXPECT_EQ(utf16_from_utf8("{\"x\":\"пр\xF0\x9F\x98\x80\"}"), u"{\"x\":\"пр\U0001F600\"}");
}

}  // namespace
}  // namespace qz
