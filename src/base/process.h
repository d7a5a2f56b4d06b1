#pragma once
// The process's command-line arguments, recorded once by the entry so that
// later start-up steps can read them.

#include <string>
#include <vector>

namespace qz {

void set_process_arguments(std::vector<std::string> args);
const std::vector<std::string>& process_arguments();

}  // namespace qz
