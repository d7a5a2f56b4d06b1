#pragma once
// Small text helpers shared by the modules.

#include <string>
#include <string_view>

namespace qz {

bool is_valid_utf8(std::string_view text);

// The text with every ill-formed UTF-8 sequence (each maximal subpart, as
// browsers' decoders count them) replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace qz
