#pragma once
// The process entry: the whole run from the command line to the exit code.

#include <string>
#include <vector>

namespace qz {

int run_player(const std::vector<std::string>& args);

}  // namespace qz
