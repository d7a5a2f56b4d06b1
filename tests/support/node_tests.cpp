/*
 * Builds node's test-runner command and turns a test file name into a case name.
 */
#include "support/node_tests.h"

#include <cctype>

namespace qz::test {

CommandResult run_node_tests(const std::string& file, const std::string& environment) {
    // The file is single-quoted for the shell; assignments come first, so they apply to node only.
    return run_command((environment.empty() ? "" : environment + " ") + "node --test '" + file + "'");
}

std::string node_test_case_name(const std::string& file) {
    std::string name;
    bool upper = true;
    // Only the part before the first dot counts; each underscore is dropped and the letter after
    // it raised.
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
