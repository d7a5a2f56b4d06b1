#pragma once
// Small text helpers shared by the modules.

#include <string>
#include <string_view>

namespace qz {

bool is_valid_utf8(std::string_view text);

// The text with every ill-formed UTF-8 sequence (each maximal subpart, as
// browsers' decoders count them) replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

// The text made to stay on one line: line feed, carriage return and tab as
// the two characters \n, \r and \t, every other control character (C0,
// DEL, C1) and the line and paragraph separators U+2028 and U+2029 as
// \uHHHH. Text from outside (paths, names, page text, messages) goes through
// it before it is written into a line of standard output or error, so that
// it can never begin a line of its own, such as a protocol line. Everything
// else, backslashes and ill-formed bytes included, stays as it is.
std::string one_line_text(std::string_view text);

// The text as a game log line takes it: line feed, carriage return and tab
// stay as they are (the log begins a line of its own after each line
// break), every other control character and U+2028, U+2029 become \uHHHH
// as in one_line_text, so that no reader finds a line break but line feed
// and carriage return in it.
std::string log_line_text(std::string_view text);

}  // namespace qz
