#pragma once
// Small text helpers shared by the modules.

#include <string>
#include <string_view>

namespace qz {

bool is_valid_utf8(std::string_view text);

}  // namespace qz
