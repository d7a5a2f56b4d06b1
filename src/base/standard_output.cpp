#include "base/standard_output.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace qz {
namespace {

using Clock = std::chrono::steady_clock;

// How long writes still wait for room once the run is to end: a host that
// asked for the end and reads on gets the last lines.
constexpr auto grace = std::chrono::milliseconds(250);

std::atomic<bool> let_go{false};
// Readable once output is let go, so that a write waiting for room wakes.
std::atomic<int> wake_fd{-1};

// What the writes share, under its mutex.
struct Output {
    std::mutex mutex;
    std::function<void(bool)> observer;
    std::optional<Clock::time_point> grace_end;
    bool cut = false;  // bytes were dropped: the rest goes too
    bool nowait_refused = false;  // the stream cannot say that it is full
    bool file = false;            // and it is a file
};

// Never destroyed: a write may come while the process ends.
Output& output() {
    static Output* shared = new Output;
    return *shared;
}

int wake_descriptor() {
    static const int fd = [] {
        const int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        wake_fd.store(made);
        return made;
    }();
    return fd;
}

bool writable_now() {
    pollfd stream{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&stream, 1, 0) > 0;
}

// Waits until the stream takes bytes (or fails, which the write reports);
// false once output is let go and the grace has passed without room.
bool wait_for_room(Output& out) {
    const int wake = wake_descriptor();
    while (true) {
        const bool ending = let_go.load();
        int timeout_ms = -1;
        if (ending) {
            const auto now = Clock::now();
            if (!out.grace_end) out.grace_end = now + grace;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*out.grace_end - now).count();
            timeout_ms = static_cast<int>(std::max<int64_t>(0, left));
        }
        pollfd fds[2] = {{STDOUT_FILENO, POLLOUT, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(fds, ending ? 1 : 2, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;  // a stop signal may have let output go
        if (ready < 0 || fds[0].revents != 0) return true;
        if (ending && ready == 0) return false;
    }
}

}  // namespace

void write_standard_output(std::string_view bytes) {
    Output& out = output();
    std::lock_guard lock(out.mutex);
    bool waited = false;
    const auto wait = [&] {
        if (!waited && out.observer) out.observer(true);
        waited = true;
        if (!wait_for_room(out)) out.cut = true;
    };
    while (!bytes.empty() && !out.cut) {
        ssize_t written = 0;
        if (!out.nowait_refused) {
            // One call that never blocks: a full pipe or socket says so.
            iovec part{const_cast<char*>(bytes.data()), bytes.size()};
            written = ::pwritev2(STDOUT_FILENO, &part, 1, -1, RWF_NOWAIT);
            if (written < 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
                // A file or a terminal (or an older kernel): asked first
                // from now on, unless it is a file, which never fills.
                struct stat status {};
                out.nowait_refused = true;
                out.file = ::fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode);
                continue;
            }
            if (written < 0 && errno == EAGAIN) {
                wait();
                continue;
            }
        } else {
            if (!out.file && !writable_now()) {
                wait();
                continue;
            }
            // A pipe that polls writable takes this much without blocking.
            const size_t part = out.file ? bytes.size() : std::min<size_t>(bytes.size(), PIPE_BUF);
            written = ::write(STDOUT_FILENO, bytes.data(), part);
        }
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
        } else if (written == 0 || (errno != EINTR && errno != EAGAIN)) {
            break;  // a closed stream: the bytes are lost
        }
    }
    if (waited && out.observer) out.observer(false);
}

void write_standard_output_line(std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    write_standard_output(bytes);
}

void let_standard_output_go() {
    let_go.store(true);
    const int fd = wake_fd.load();
    if (fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t told = ::write(fd, &one, sizeof one);
    }
}

void on_standard_output_wait(std::function<void(bool waiting)> observer) {
    Output& out = output();
    std::lock_guard lock(out.mutex);
    out.observer = std::move(observer);
}

}  // namespace qz
