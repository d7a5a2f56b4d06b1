/*
 * Runs a shell command with standard error folded into its output and reads the pipe until end of
 * file.
 */
#include "support/command_run.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace qz::test {

CommandResult run_command(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> chunk{};
    size_t n = 0;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.output.append(chunk.data(), n);
    const int raw = pclose(pipe);
    // A child killed or stopped by a signal reports -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

}  // namespace qz::test
