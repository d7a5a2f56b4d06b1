/*
 * Checks the Base64 codec both ways: any byte string survives encoding and decoding, and decoding
 * accepts only the exact text an encoder writes.
 */
#include "base/base64.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qz {
namespace {

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, CanonicalTextDecodesAndEncodesBack) {
    for (std::string_view plain : {"", "f", "fo", "foo", "foob", "fooba", "foobar", "\xff\xfe\x00\x01"}) {
        const std::vector<uint8_t> bytes = bytes_of(plain);
        const std::string text = encode_base64(bytes);
        EXPECT_EQ(decode_base64(text), bytes) << text;
    }
    EXPECT_EQ(encode_base64(bytes_of("foobar")), "Zm9vYmFy");
    EXPECT_EQ(encode_base64(bytes_of("fo")), "Zm8=");
}

TEST(Base64, TextThatNoEncoderWritesIsRefused) {
    // Each is refused for one reason: missing or extra padding, nonzero leftover bits as in Zm9=,
    // a blank or line end, a character outside the standard alphabet, data after padding, or
    // padding alone.
    for (const char* text : {"Zm8", "Zm9vY", "Zm8==", "Zm9=", "Zg=a", " Zm8=", "Zm8=\n", "Zm-8", "Zm8=Zm8=", "===="}) {
        EXPECT_EQ(decode_base64(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace qz
