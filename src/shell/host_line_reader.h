#pragma once
// The host bridge's input side: the reader thread that turns the player's
// standard input into text lines, and the bounded queue that carries them
// to the main thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qz {

inline constexpr size_t max_host_line_bytes = 1 << 20;

// First in, first out; the reader waits while the queue is full, so a
// flooding host cannot grow it past its bounds, and a host that reads its
// replies while it writes loses no line, however many it writes at once.
// QZEXIT and the end of input are kept beside the lines, so that they are
// seen whatever waits. While nothing takes lines (the game paused in the
// debugger, or a write waiting for a host that has read nothing of
// standard output for a second) the reader does not wait: lines that do
// not fit are dropped and counted by cause, so that it can read on to
// QZEXIT or the end of input.
class HostLineQueue {
public:
    using Clock = std::chrono::steady_clock;
    // Since when standard output has taken nothing while a write waits.
    using OutputStall = std::function<std::optional<Clock::time_point>()>;
    // How long standard output takes nothing before lines are dropped.
    static constexpr auto unread_limit = std::chrono::seconds(1);

    HostLineQueue(size_t max_lines, size_t max_bytes) : max_lines_(max_lines), max_bytes_(max_bytes) {}

    // Waits for room (a line is always let into an empty queue) unless
    // nothing takes lines; false once the receiving end is closed.
    bool push(std::string line);
    // QZEXIT or the end of input: the run is to end after the lines
    // waiting now.
    void push_exit();

    struct Taken {
        std::vector<std::string> lines;  // in arrival order
        bool exit = false;               // the run ends after them
        // Lines dropped since the last take, while the game stood paused
        // and while the host did not read standard output.
        size_t dropped_paused = 0;
        size_t dropped_unread = 0;
    };
    // Everything waiting now, without waiting.
    Taken take_all();
    // Whether QZEXIT or the end of input has come.
    bool exit_requested();
    // The debugger pauses the game or lets it go on; pauses nest.
    void hold(bool held);
    // Where a full queue learns that standard output is not read.
    void watch_output(OutputStall stall);
    // The receiving end is gone: pushes fail from now on.
    void close();

private:
    bool output_unread() const;

    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::string> lines_;
    size_t bytes_ = 0;
    size_t max_lines_;
    size_t max_bytes_;
    size_t dropped_paused_ = 0;
    size_t dropped_unread_ = 0;
    bool exit_ = false;
    int holds_ = 0;
    bool closed_ = false;
    OutputStall output_stall_;
};

// Cuts a byte stream into lines: the line feed and a carriage return before
// it are removed, ill-formed UTF-8 becomes U+FFFD, and a line longer than
// the limit is dropped whole.
class HostLineSplitter {
public:
    explicit HostLineSplitter(size_t max_line_bytes = max_host_line_bytes) : max_line_bytes_(max_line_bytes) {}

    // Appends the complete lines of this chunk to `lines`; answers how many
    // over-long lines were dropped.
    size_t feed(std::string_view bytes, std::vector<std::string>& lines);
    // The end of input: a last line without a line feed counts too.
    size_t finish(std::vector<std::string>& lines);

private:
    size_t end_line(std::vector<std::string>& lines);

    std::string pending_;
    size_t max_line_bytes_;
    bool dropping_ = false;
};

// The queue's bounds in bridge mode.
std::shared_ptr<HostLineQueue> make_host_line_queue();

// The reader thread's body: reads the file descriptor line by line into the
// queue until QZEXIT, the end of input, a failed read or the queue's close;
// the end of input and a failed read count as QZEXIT, so that a host that
// closes the pipe ends the player. Either lets standard output go, so that
// the run ends also when the host no longer reads it.
void bridge_stdin_reader(std::shared_ptr<HostLineQueue> queue, int fd);

// Starts the reader on standard input; the thread is never joined. False
// when the thread could not be started.
bool start_bridge_reader(std::shared_ptr<HostLineQueue> queue);

}  // namespace qz
