#include "base/process.h"

namespace qz {
namespace {

std::vector<std::string>& arguments() {
    static std::vector<std::string> recorded;
    return recorded;
}

}  // namespace

void set_process_arguments(std::vector<std::string> args) { arguments() = std::move(args); }
const std::vector<std::string>& process_arguments() { return arguments(); }

}  // namespace qz
