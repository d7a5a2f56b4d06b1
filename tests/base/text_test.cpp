/*
 * Checks three text functions. replace_invalid_utf8 replaces each maximal ill-formed subpart with
 * one U+FFFD, and is_valid_utf8 must agree with it. one_line_text escapes every control, including
 * C1 and the line and paragraph separators, so its output stays on one line. log_line_text keeps
 * line feed, CR and tab and escapes the other line ends and controls.
 */
#include <gtest/gtest.h>

#include "base/text.h"

namespace qz {
namespace {

TEST(Utf8Text, IllFormedSequencesBecomeOneReplacementEachMaximalSubpart) {
    // The UTF-8 bytes of U+FFFD, the replacement character.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string text;
        std::string repaired;
    };
    // The overlong form, the surrogate and the code point past U+10FFFF give one replacement per
    // byte, because their second byte is already out of range for the lead. A sequence that is
    // only cut short gives a single replacement.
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
        // A text is valid exactly when repairing leaves it unchanged.
        EXPECT_EQ(is_valid_utf8(c.text), c.text == c.repaired) << c.name;
        EXPECT_TRUE(is_valid_utf8(c.repaired)) << c.name;
    }
}

// A text and the line that an escaping gives for it.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string line;
};

TEST(OneLineText, LineBreaksAndOtherControlsAreEscapedAndNothingElse) {
    // In the line feed case, an unescaped break would make the text after it read as a line of its
    // own. Ill-formed bytes pass through untouched, because only controls are escaped.
    const EscapeCase cases[] = {
        {"plain text, backslashes and quotes", R"(a\b "c" мост € /x.js)", R"(a\b "c" мост € /x.js)"},
        {"a line feed", "/a.js\nQZQUIT 0 forged", R"(/a.js\nQZQUIT 0 forged)"},
        {"CR LF and a lone CR", "a\r\nb\rc", R"(a\r\nb\rc)"},
        {"a tab", "a\tb", R"(a\tb)"},
        {"NUL, escape, unit separator and DEL", std::string("a\0b\x1b[2J\x1f\x7f", 9),
         R"(a\u0000b\u001b[2J\u001f\u007f)"},
        {"vertical tab and form feed", "\v\f", R"(\u000b\u000c)"},
        {"C1 controls: NEL and U+009F", "a\xC2\x85" "b\xC2\x9F", R"(a\u0085b\u009f)"},
        {"U+00A0 is no control", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", R"(a\u2028b\u2029)"},
        {"other general punctuation stays", "a\xE2\x80\xA6", "a\xE2\x80\xA6"},
        {"ill-formed bytes stay", "a\xC2\xE2\x80", "a\xC2\xE2\x80"},
        {"empty", "", ""},
    };
    for (const EscapeCase& c : cases) {
        const std::string line = one_line_text(c.text);
        EXPECT_EQ(line, c.line) << c.name;
        // No byte below 0x20 and no DEL may remain. C1 controls are multibyte in UTF-8, so only
        // the expected line checks them.
        for (unsigned char byte : line) EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << c.name;
    }
}

TEST(LogLineText, KeepsLineFeedCarriageReturnAndTabAndEscapesEveryOtherLineEnd) {
    const EscapeCase cases[] = {
        {"line feed, CR LF, lone CR and tab stay", "a\nb\r\nc\rd\te", "a\nb\r\nc\rd\te"},
        {"vertical tab, form feed and the separators", "\v\f\x1c\x1d\x1e", R"(\u000b\u000c\u001c\u001d\u001e)"},
        {"escape, NUL and DEL", std::string("\x1b[2J\0\x7f", 6), R"(\u001b[2J\u0000\u007f)"},
        {"next line and the other C1 controls", "a\xC2\x85" "b\xC2\x80", R"(a\u0085b\u0080)"},
        {"line and paragraph separators", "\xE2\x80\xA8\xE2\x80\xA9", R"(\u2028\u2029)"},
        {"text and backslashes stay", R"(мост \n €)", R"(мост \n €)"},
    };
    // Backslashes in the input stay as they are, so a literal \n in the text is indistinguishable
    // from an escaped line feed.
    for (const EscapeCase& c : cases) EXPECT_EQ(log_line_text(c.text), c.line) << c.name;
}

}  // namespace
}  // namespace qz
