#include "support/node_tests.h"

#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdio>

namespace qz::test {
namespace {

CommandResult run_command(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> chunk{};
    size_t n = 0;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.output.append(chunk.data(), n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

}  // namespace

CommandResult run_node_tests(const std::string& file, const std::string& environment) {
    return run_command((environment.empty() ? "" : environment + " ") + "node --test '" + file + "'");
}

std::string node_test_case_name(const std::string& file) {
    std::string name;
    bool upper = true;
    for (char c : file.substr(0, file.find('.'))) {
        if (c == '_') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

}  // namespace qz::test
