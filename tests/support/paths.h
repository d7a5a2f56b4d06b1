#pragma once
// Where the tests find the source tree and the built player.

#include <string>

namespace qz::test {

std::string source_dir();
std::string binary_dir();
std::string player_path();

}  // namespace qz::test
