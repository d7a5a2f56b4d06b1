#pragma once
// Runs the real player binary as a child process and collects what it did.

#include <map>
#include <string>
#include <vector>

namespace qz::test {

struct PlayerRun {
    int exit_code = -1;  // -1 when it was killed at the time limit or by a signal
    int signal = 0;      // the signal that ended it, if one did
    std::string out;
    std::string err;
    bool timed_out = false;
};

struct PlayerOptions {
    std::vector<std::string> args;             // after the program path
    std::map<std::string, std::string> env;    // added to the test's environment
    std::vector<std::string> unset_env;
    double time_limit_seconds = 60;
    std::string stdin_text;                    // written to standard input, then closed
    // Called while the player runs, once its standard output holds
    // `action_after_output`, until it answers true.
    std::string action_after_output;
    bool (*action)(int pid) = nullptr;
};

PlayerRun run_player(const PlayerOptions& options);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// Asks the player's window to close, as a window manager's close button does.
bool close_window_titled(const std::string& title);

}  // namespace qz::test
