/*
 * Catches SIGINT, SIGTERM and SIGHUP. Two signal-safe flags decide whether a signal only asks the
 * frame loop to stop or ends the process with the default action.
 */
#include "shell/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

#include "base/standard_output.h"

namespace qz {
namespace {

// Both flags are written inside the handler, so they are volatile sig_atomic_t.
volatile std::sig_atomic_t loop_running = 0;
volatile std::sig_atomic_t stop_received = 0;

// Restoring SIG_DFL and raising the signal again ends the process just as the signal alone would
// have.
void end_with_default_action(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    ::raise(signal_number);
}

void on_stop_signal(int signal_number) {
    // A second signal finds stop_received already set and falls through to the default action.
    if (loop_running && !stop_received) {
        stop_received = 1;
        // A frame held by a host that reads no more must end too.
        let_standard_output_go();
        return;
    }
    end_with_default_action(signal_number);
}

}  // namespace

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

void stop_signals_reach_the_loop() { loop_running = 1; }

bool stop_signal_received() { return stop_received != 0; }

}  // namespace qz
