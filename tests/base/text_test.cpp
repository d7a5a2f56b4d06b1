#include <gtest/gtest.h>

#include "base/text.h"

namespace qz {
namespace {

TEST(Utf8Text, IllFormedSequencesBecomeOneReplacementEachMaximalSubpart) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string text;
        std::string repaired;
    };
    const Case cases[] = {
        {"plain and well-formed", "ab мост € \xF0\x9F\x98\x80", "ab мост € \xF0\x9F\x98\x80"},
        {"a stray continuation byte", "a\x80z", "a" + r + "z"},
        {"bytes that never lead", "\xC0\xC1\xF5\xFF", r + r + r + r},
        {"a sequence cut short", "a\xE2\x82z", "a" + r + "z"},
        {"cut short at the end", "a\xF0\x9F\x98", "a" + r},
        {"an overlong form", "\xE0\x80\x80", r + r + r},
        {"a surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"the largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replace_invalid_utf8(c.text), c.repaired) << c.name;
        EXPECT_EQ(is_valid_utf8(c.text), c.text == c.repaired) << c.name;
        EXPECT_TRUE(is_valid_utf8(c.repaired)) << c.name;
    }
}

}  // namespace
}  // namespace qz
