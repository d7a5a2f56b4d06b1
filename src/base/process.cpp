#include "base/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qz {
namespace {

std::vector<std::string>& arguments() {
    static std::vector<std::string> recorded;
    return recorded;
}

}  // namespace

void set_process_arguments(std::vector<std::string> args) { arguments() = std::move(args); }
const std::vector<std::string>& process_arguments() { return arguments(); }

void open_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor, so this one, as those below are open.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened > fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace qz
