#pragma once
// SIGINT, SIGTERM and SIGHUP (a closed terminal, a lost SSH session) end
// the player whatever it is doing. Until the frame
// loop runs (start-up, a game script that never returns while it loads, a
// wait for the debugger) a signal ends the process at once, as its default
// action would. Once the loop runs, the first signal asks the loop to stop,
// so the run ends as after closing the window (the store flushed, exit code
// 0), and lets standard output go (a frame waiting for a full stream ends);
// a second one, for a loop stuck in a frame, ends the process at once.

namespace qz {

// Installs the handlers; called before anything else can block. SDL then
// keeps its own handlers out.
void install_stop_signals();

// From now on the first signal only sets the stop request.
void stop_signals_reach_the_loop();

bool stop_signal_received();

}  // namespace qz
