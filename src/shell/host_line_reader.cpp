/*
 * Moves the host's standard input to the main thread. A detached reader thread reads chunks,
 * HostLineSplitter cuts them into lines, and each line is pushed into a HostLineQueue that the
 * main thread empties with take_all. The queue's mutex guards the lines, counters and flags that
 * both threads share. room_ wakes a reader waiting for space whenever take_all, hold or close
 * changes what fits. QZEXIT and the end of input set a flag beside the lines rather than entering
 * the queue as lines.
 */
#include "shell/host_line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>

#include "base/standard_output.h"
#include "base/text.h"

namespace qz {
namespace {

// At most this many lines or bytes wait for the main thread.
constexpr size_t queue_lines = 4096;
constexpr size_t queue_bytes = 16 << 20;
// How often a reader waiting for room looks whether standard output stalls.
constexpr auto stall_check = std::chrono::milliseconds(100);

}  // namespace

bool HostLineQueue::push(std::string line) {
    std::unique_lock lock(mutex_);
    // A line fits when the queue is empty, so one line up to the splitter's limit always gets in.
    // Otherwise both the line count and the byte total must stay within bounds: with 4096 lines
    // queued, the next line waits however short it is.
    const auto fits = [&] {
        return lines_.empty() || (lines_.size() < max_lines_ && bytes_ + line.size() <= max_bytes_);
    };
    while (!closed_ && !fits()) {
        // While any hold is active the main thread takes nothing, so waiting could keep the reader
        // from ever reaching QZEXIT. The line is dropped and true is returned, since the queue is
        // still open.
        if (holds_ > 0) {
            ++dropped_paused_;
            return true;
        }
        // A stall that began at t drops the line once now reaches t + 1 s. The wait below is timed
        // to end at that mark. With no callback or no stall, the reader only waits and looks again
        // after stall_check.
        const auto stalled = output_stall_ ? output_stall_() : std::nullopt;
        const auto now = Clock::now();
        if (stalled && now - *stalled >= unread_limit) {
            ++dropped_unread_;
            return true;
        }
        // Room comes with the main thread's next take; whether the host
        // still reads standard output is looked at again meanwhile.
        room_.wait_until(lock, stalled ? *stalled + unread_limit : now + stall_check);
    }
    // close may have come during the wait, and its cleared queue must not take the line.
    if (closed_) return false;
    bytes_ += line.size();
    lines_.push_back(std::move(line));
    return true;
}

void HostLineQueue::push_exit() {
    std::lock_guard lock(mutex_);
    exit_ = true;
}

// The byte total and both drop counters are reset, so each drop is reported once. exit stays set,
// so every later take reports it again.
HostLineQueue::Taken HostLineQueue::take_all() {
    Taken taken;
    {
        std::lock_guard lock(mutex_);
        taken.lines.reserve(lines_.size());
        for (std::string& line : lines_) taken.lines.push_back(std::move(line));
        lines_.clear();
        bytes_ = 0;
        taken.exit = exit_;
        taken.dropped_paused = std::exchange(dropped_paused_, 0);
        taken.dropped_unread = std::exchange(dropped_unread_, 0);
    }
    room_.notify_all();
    return taken;
}

bool HostLineQueue::exit_requested() {
    std::lock_guard lock(mutex_);
    return exit_;
}

// Nesting is counted: each hold(true) needs one hold(false). Waking the reader lets a waiting push
// see the hold and drop its line instead of waiting on.
void HostLineQueue::hold(bool held) {
    {
        std::lock_guard lock(mutex_);
        holds_ += held ? 1 : -1;
    }
    room_.notify_all();
}

// The callback is called under mutex_ from push, so it must not call back into the queue.
void HostLineQueue::watch_output(OutputStall stall) {
    std::lock_guard lock(mutex_);
    output_stall_ = std::move(stall);
}

// Clearing frees the waiting lines at once. The woken reader's push then returns false, which ends
// bridge_stdin_reader.
void HostLineQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        lines_.clear();
        bytes_ = 0;
    }
    room_.notify_all();
}

// The pending line grows across chunks until a line feed arrives. With the default 1 MiB limit, a
// line of 1048576 bytes plus a carriage return is still kept. One more byte switches to dropping,
// which frees the buffer and discards bytes up to the next line feed.
size_t HostLineSplitter::feed(std::string_view bytes, std::vector<std::string>& lines) {
    size_t dropped = 0;
    while (!bytes.empty()) {
        const size_t line_feed = bytes.find('\n');
        const std::string_view part = bytes.substr(0, line_feed);
        // One byte more than the limit may be a carriage return.
        if (!dropping_ && pending_.size() + part.size() > max_line_bytes_ + 1) {
            dropping_ = true;
            std::string().swap(pending_);
        }
        if (!dropping_) pending_.append(part);
        // No line feed in the rest: the partial line waits for the next chunk or for finish.
        if (line_feed == std::string_view::npos) break;
        dropped += end_line(lines);
        bytes.remove_prefix(line_feed + 1);
    }
    return dropped;
}

// Input that ends right after a line feed adds nothing. An unfinished line, or an over-long one
// being dropped, is ended as if a line feed followed.
size_t HostLineSplitter::finish(std::vector<std::string>& lines) {
    if (pending_.empty() && !dropping_) return 0;
    return end_line(lines);
}

size_t HostLineSplitter::end_line(std::vector<std::string>& lines) {
    // The carriage return is stripped before the length check, so the limit counts content bytes
    // only.
    if (!dropping_ && !pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    const bool too_long = dropping_ || pending_.size() > max_line_bytes_;
    if (!too_long) lines.push_back(replace_invalid_utf8(pending_));
    // Reset for the next line whether it was kept or dropped; an empty line is pushed too.
    pending_.clear();
    dropping_ = false;
    return too_long ? 1 : 0;
}

std::shared_ptr<HostLineQueue> make_host_line_queue() {
    return std::make_shared<HostLineQueue>(queue_lines, queue_bytes);
}

void bridge_stdin_reader(std::shared_ptr<HostLineQueue> queue, int fd) {
    // Runs on every way out except a closed queue.
    const auto host_ends = [&] {
        queue->push_exit();
        let_standard_output_go();
    };
    HostLineSplitter splitter;
    std::vector<std::string> lines;
    std::string buffer(64 * 1024, '\0');
    while (true) {
        // A count of 0 is the end of input, and a negative count other than EINTR is a failed
        // read. Both go to finish, so a last unterminated line is still delivered before the loop
        // breaks.
        const ssize_t count = read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        const size_t dropped =
            count > 0 ? splitter.feed(std::string_view(buffer.data(), static_cast<size_t>(count)), lines)
                      : splitter.finish(lines);
        for (size_t i = 0; i < dropped; ++i) std::cerr << "мост: строка длиннее 1 МБ пропущена\n" << std::flush;
        for (std::string& line : lines) {
            // Nothing after QZEXIT is handled.
            if (line == "QZEXIT") {
                host_ends();
                return;
            }
            // The main thread is gone: nobody is left to tell.
            if (!queue->push(std::move(line))) return;
        }
        lines.clear();
        if (count <= 0) break;
    }
    host_ends();
}

// std::thread reports a failed start as std::system_error. After detach, the thread's copy of the
// shared pointer keeps the queue alive.
bool start_bridge_reader(std::shared_ptr<HostLineQueue> queue) {
    try {
        std::thread(bridge_stdin_reader, std::move(queue), STDIN_FILENO).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace qz
