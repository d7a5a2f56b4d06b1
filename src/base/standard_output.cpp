#include "base/standard_output.h"

#include <ext/stdio_sync_filebuf.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace qz {
namespace {

using Clock = std::chrono::steady_clock;

// How long writes still wait for room once the run is to end: a host that
// asked for the end and reads on gets the last lines.
constexpr auto grace = std::chrono::milliseconds(250);
// At most this much of standard error waits for a full stream.
constexpr size_t error_backlog_bytes = 1 << 20;

std::atomic<bool> let_go{false};
// Readable once output is let go, so that a write waiting for room wakes.
std::atomic<int> wake_fd{-1};

int wake_descriptor() {
    static const int fd = [] {
        const int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        wake_fd.store(made);
        return made;
    }();
    return fd;
}

size_t line_count(std::string_view bytes) { return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')); }

// One standard stream's descriptor and what it has shown of itself; used
// under its writer's mutex.
struct Stream {
    explicit Stream(int descriptor) : fd(descriptor) {}
    const int fd;
    bool nowait_refused = false;  // the stream cannot say that it is full
    bool file = false;            // and it is a file, which never fills
    std::optional<Clock::time_point> grace_end;

    // Writes what the stream takes now, without waiting: the count of
    // bytes taken, 0 when it is full, -1 when it is closed or failed.
    ssize_t write_now(std::string_view bytes) {
        while (true) {
            ssize_t written = 0;
            if (!nowait_refused) {
                // One call that never blocks: a full pipe or socket says so.
                iovec part{const_cast<char*>(bytes.data()), bytes.size()};
                written = ::pwritev2(fd, &part, 1, -1, RWF_NOWAIT);
                if (written < 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
                    // A file or a terminal (or an older kernel): asked
                    // first from now on, unless it is a file.
                    struct stat status {};
                    nowait_refused = true;
                    file = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
                    continue;
                }
            } else {
                pollfd stream{fd, POLLOUT, 0};
                if (!file && ::poll(&stream, 1, 0) <= 0) return 0;
                // A pipe that polls writable takes this much without blocking.
                const size_t part = file ? bytes.size() : std::min<size_t>(bytes.size(), PIPE_BUF);
                written = ::write(fd, bytes.data(), part);
            }
            if (written > 0) return written;
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && errno == EAGAIN) return 0;
            return -1;
        }
    }

    // How long a wait for room may last: for ever until output is let go,
    // then until the grace that began with the first wait since.
    std::optional<Clock::time_point> wait_limit() {
        if (!let_go.load()) return std::nullopt;
        if (!grace_end) grace_end = Clock::now() + grace;
        return grace_end;
    }
};

// Waits until the descriptor takes bytes (or fails, which the write
// reports): true; false when `until` has passed, or when output was let go
// meanwhile, so that the caller looks at its limit again.
bool wait_for_room(int fd, std::optional<Clock::time_point> until) {
    while (true) {
        int timeout_ms = -1;
        if (until) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
            timeout_ms = static_cast<int>(std::max<int64_t>(0, left));
        }
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_descriptor(), POLLIN, 0}};
        const int ready = ::poll(fds, until ? 1 : 2, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;  // a stop signal may have let output go
        if (ready < 0 || fds[0].revents != 0) return true;
        return false;
    }
}

// Standard output, under its mutex.
struct Output {
    std::mutex mutex;
    Stream stream{STDOUT_FILENO};
    bool cut = false;      // bytes were dropped: the rest goes too
    size_t cut_lines = 0;  // lines dropped so
    // Nanoseconds of the steady clock, 0 while no write waits.
    std::atomic<int64_t> stalled_since{0};
};

// Never destroyed: a write may come while the process ends.
Output& output() {
    static Output* shared = new Output;
    return *shared;
}

void note_stall(Output& out) { out.stalled_since.store(Clock::now().time_since_epoch().count()); }

// Lines of standard error waiting for room, in order; an entry that counts
// dropped lines stands where they were dropped, and becomes the line that
// says so once it is written.
struct Backlog {
    std::string bytes;
    size_t written = 0;
    size_t dropped = 0;
};

struct ErrorOutput {
    std::mutex mutex;
    std::condition_variable changed;  // the backlog got an entry
    Stream stream{STDERR_FILENO};
    std::deque<Backlog> backlog;
    size_t backlog_bytes = 0;
    size_t untold = 0;  // dropped lines that no written line has told
    bool cut = false;   // the run ends and the grace has passed
    bool drainer = false;
};

ErrorOutput& error_output() {
    static ErrorOutput* shared = new ErrorOutput;
    return *shared;
}

std::string error_drop_line(size_t lines) {
    return "стандартный поток ошибок: поток был полон — пропущено строк: " + std::to_string(lines) + "\n";
}

void drop_error_bytes(ErrorOutput& err, std::string_view bytes) {
    const size_t lines = line_count(bytes);
    if (lines == 0) return;
    // Lines dropped one after another share one entry, until it is written.
    if (err.backlog.empty() || err.backlog.back().dropped == 0 || !err.backlog.back().bytes.empty())
        err.backlog.push_back({});
    err.backlog.back().dropped += lines;
    err.untold += lines;
}

// Writes the backlog while the stream takes it; true when it is empty.
bool write_backlog(ErrorOutput& err) {
    while (!err.backlog.empty()) {
        Backlog& front = err.backlog.front();
        if (front.dropped > 0 && front.bytes.empty()) front.bytes = error_drop_line(front.dropped);
        const ssize_t took = err.stream.write_now(std::string_view(front.bytes).substr(front.written));
        if (took == 0) return false;
        if (took < 0) {
            // A closed stream: what waits is lost, as a write to it is.
            err.backlog.clear();
            err.backlog_bytes = 0;
            return true;
        }
        front.written += static_cast<size_t>(took);
        if (front.written < front.bytes.size()) continue;
        if (front.dropped > 0) {
            err.untold -= front.dropped;
        } else {
            err.backlog_bytes -= front.bytes.size();
        }
        err.backlog.pop_front();
    }
    return true;
}

// The grace has passed: the backlog is dropped, and so is all that the
// stream does not take at once from now on.
void cut_backlog(ErrorOutput& err) {
    for (const Backlog& entry : err.backlog) {
        if (entry.dropped == 0) err.untold += line_count(std::string_view(entry.bytes).substr(entry.written));
    }
    err.backlog.clear();
    err.backlog_bytes = 0;
    err.cut = true;
}

// One round of the backlog: writes what the stream takes, then waits for
// room without the lock, up to the grace once output is let go.
void drain_step(ErrorOutput& err, std::unique_lock<std::mutex>& lock) {
    if (write_backlog(err)) return;
    const auto until = err.stream.wait_limit();
    lock.unlock();
    const bool room = wait_for_room(err.stream.fd, until);
    lock.lock();
    if (!room && until && Clock::now() >= *until) cut_backlog(err);
}

void drain_standard_error() {
    ErrorOutput& err = error_output();
    std::unique_lock lock(err.mutex);
    while (true) {
        err.changed.wait(lock, [&] { return !err.backlog.empty(); });
        drain_step(err, lock);
    }
}

// The C library's standard error, line-buffered, ends here.
ssize_t routed_error_write(void*, const char* data, size_t size) {
    write_standard_error(std::string_view(data, size));
    return static_cast<ssize_t>(size);
}

}  // namespace

void write_standard_output(std::string_view bytes) {
    Output& out = output();
    std::lock_guard lock(out.mutex);
    bool waited = false;
    while (!bytes.empty() && !out.cut) {
        const ssize_t took = out.stream.write_now(bytes);
        if (took < 0) {
            bytes = {};  // a closed stream: the bytes are lost
            break;
        }
        if (took > 0) {
            bytes.remove_prefix(static_cast<size_t>(took));
            if (waited) note_stall(out);
            continue;
        }
        if (!waited) note_stall(out);
        waited = true;
        while (true) {
            const auto until = out.stream.wait_limit();
            if (wait_for_room(out.stream.fd, until)) break;
            if (until && Clock::now() >= *until) {
                out.cut = true;
                break;
            }
        }
    }
    if (out.cut) out.cut_lines += line_count(bytes);
    if (waited) out.stalled_since.store(0);
}

void write_standard_output_line(std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    write_standard_output(bytes);
}

void write_standard_error(std::string_view bytes) {
    ErrorOutput& err = error_output();
    std::lock_guard lock(err.mutex);
    // Straight to the stream when nothing waits; else behind what waits.
    if (write_backlog(err)) {
        while (!bytes.empty()) {
            const ssize_t took = err.stream.write_now(bytes);
            if (took < 0) return;  // a closed stream: the bytes are lost
            if (took == 0) break;
            bytes.remove_prefix(static_cast<size_t>(took));
        }
        if (bytes.empty()) return;
    }
    if (err.cut || err.backlog_bytes + bytes.size() > error_backlog_bytes) {
        drop_error_bytes(err, bytes);
    } else {
        err.backlog.push_back({std::string(bytes), 0, 0});
        err.backlog_bytes += bytes.size();
    }
    if (!err.drainer) {
        try {
            std::thread(drain_standard_error).detach();
            err.drainer = true;
        } catch (const std::system_error&) {
            // Later writes and the end of the process write the backlog.
        }
    }
    err.changed.notify_all();
}

void route_standard_error() {
    static std::once_flag routed;
    std::call_once(routed, [] {
        cookie_io_functions_t functions{};
        functions.write = routed_error_write;
        FILE* stream = ::fopencookie(nullptr, "w", functions);
        if (stream == nullptr) return;
        // Whole lines reach the writer; std::cerr flushes at its line ends.
        ::setvbuf(stream, nullptr, _IOLBF, 1 << 16);
        stderr = stream;
        static auto* buffer = new __gnu_cxx::stdio_sync_filebuf<char>(stream);
        std::cerr.rdbuf(buffer);
        std::cerr.unsetf(std::ios::unitbuf);
        std::clog.rdbuf(buffer);
        std::atexit(end_standard_streams);
    });
}

void let_standard_output_go() {
    let_go.store(true);
    const int fd = wake_fd.load();
    if (fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t told = ::write(fd, &one, sizeof one);
    }
}

std::optional<Clock::time_point> standard_output_stalled_since() {
    const int64_t since = output().stalled_since.load();
    if (since == 0) return std::nullopt;
    return Clock::time_point(Clock::duration(since));
}

void end_standard_streams() {
    let_standard_output_go();
    std::fflush(stderr);
    ErrorOutput& err = error_output();
    const auto drain = [&] {
        std::unique_lock lock(err.mutex);
        while (!err.backlog.empty()) drain_step(err, lock);
    };
    drain();
    size_t cut_lines = 0;
    {
        Output& out = output();
        std::lock_guard lock(out.mutex);
        cut_lines = std::exchange(out.cut_lines, 0);
    }
    if (cut_lines > 0) {
        write_standard_error("стандартный вывод: поток был полон к концу работы — пропущено строк: " +
                             std::to_string(cut_lines) + "\n");
        drain();
    }
    size_t untold = 0;
    {
        std::lock_guard lock(err.mutex);
        untold = std::exchange(err.untold, 0);
    }
    if (untold > 0) write_standard_output(error_drop_line(untold));
}

void end_process_now(int code) {
    end_standard_streams();
    std::_Exit(code);
}

}  // namespace qz
