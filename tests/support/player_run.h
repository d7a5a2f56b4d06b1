#pragma once
// Runs the real player binary as a child process and collects what it did,
// either in one go or step by step as a host holding its pipes would.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/hang_limit.h"

namespace qz::test {

struct PlayerRun {
    int exit_code = -1;  // -1 when it was killed at the time limit or by a signal
    int signal = 0;      // the signal that ended it, if one did
    std::string out;
    std::string err;
    bool timed_out = false;
};

struct PlayerOptions {
    std::string program;                       // the player binary; empty: this build's
    std::vector<std::string> args;             // after the program path
    // The player gets the test's environment less every QZ_ variable, then
    // these changes.
    std::map<std::string, std::string> env;    // added
    std::vector<std::string> unset_env;        // removed
    double time_limit_seconds = hang_seconds;
    std::string stdin_text;                    // written to standard input, then closed
    // Called while the player runs, once its standard output holds
    // `action_after_output`, until it answers true.
    std::string action_after_output;
    std::function<bool(int pid)> action;
    // Standard descriptors (0, 1, 2) that the player starts with closed.
    std::vector<int> closed_streams;
    // The capacity of the standard output and standard error pipes, when
    // not the system's own: a small pipe is full whenever the player
    // writes faster than the test reads.
    int pipe_bytes = 0;
};

// The player running with its three standard streams held by the test.
// Output is collected whenever the test waits, writes or finishes, so the
// player never blocks on a full pipe.
class PlayerProcess {
public:
    // Spawns the player with the options' arguments and environment.
    explicit PlayerProcess(const PlayerOptions& options);
    ~PlayerProcess();  // kills the player if it still runs
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    const std::string& out() const { return run_.out; }
    const std::string& err() const { return run_.err; }

    // Writes all bytes to standard input; false when the pipe broke or the
    // time ran out.
    bool send(std::string_view bytes, double seconds = hang_seconds);
    void close_input();
    // Stops reading standard output, as a host that went away would.
    void close_output();
    // Leaves standard output (standard error) unread but open, as a host
    // that no longer reads it does: the pipe fills and the player's writes
    // wait. What the pipe holds once the player has ended is collected.
    void stop_reading_output() { unread_[0] = true; }
    void stop_reading_error() { unread_[1] = true; }
    // The bytes waiting in the standard output (standard error) pipe.
    size_t unread_output_bytes() const { return unread_bytes(out_fd_); }
    size_t unread_error_bytes() const { return unread_bytes(err_fd_); }
    // Collects output until standard output holds `text`; false at the time limit.
    bool wait_for_output(std::string_view text, double seconds = hang_seconds);
    // Collects output for up to `seconds`; false once the player closed
    // both its output streams.
    bool pump(double seconds);
    // Collects output until the player closes its streams (killing it at
    // the limit), then waits for its exit.
    PlayerRun finish(double seconds = hang_seconds);

private:
    // Waits up to `timeout_ms` for output and appends what came, and tells
    // whether standard input can take bytes; false once no output stream
    // that is read is open.
    bool collect(int timeout_ms, bool* input_writable = nullptr);
    // Appends what an output pipe holds, up to its end or what the player
    // has not written yet.
    void collect_rest(int& fd, std::string& sink);
    static size_t unread_bytes(int fd);

    int pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    bool unread_[2] = {false, false};  // standard output, standard error
    PlayerRun run_;
};

PlayerRun run_player(const PlayerOptions& options);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// The lines of a game log without the stack lines under its errors.
std::string without_stack_lines(const std::string& log);

// Asks the player's window to close, as a window manager's close button
// does, on the X server of DISPLAY or on the one named.
bool close_window_titled(const std::string& title, const std::string& display_name = "");

// The X window with this title, as the X server sees it.
struct WindowState {
    bool found = false;
    bool mapped = false;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
};
WindowState window_titled(const std::string& title);

}  // namespace qz::test
