#pragma once
// Runs a shell command and collects what it printed.

#include <string>

namespace qz::test {

struct CommandResult {
    int status = -1;  // -1 when it did not exit normally
    std::string output;  // standard output and standard error together
};

CommandResult run_command(const std::string& command);

}  // namespace qz::test
