#pragma once
// Standard output and standard error, where the player writes its protocol
// lines, the game's log, its reports and its diagnostics. Every writer goes
// through here, so that lines keep their order and none is split by another.
//
// A host that stops reading standard output leaves it full: a write then
// waits for room, and so the game's frames wait too. Once the run is to
// end (the host's QZEXIT or the end of its input, a stop signal, the end
// of the loop), a write waits at most a moment longer; what the stream has
// not taken by then is dropped, with all output after it, so that the run
// can end whatever the host does with the stream. The lines so dropped are
// counted and said on standard error as the process ends.
//
// Standard error never holds the writer: what a full stream does not take
// at once waits in a bounded backlog that a thread of its own writes as the
// stream takes it; lines past the bound are dropped and a line in their
// place says how many. Once the run is to end the backlog gets the same
// moment as standard output, and lines dropped that no line on standard
// error could tell are said on standard output as the process ends.

#include <chrono>
#include <optional>
#include <string_view>

namespace qz {

// Writes the bytes whole, in order with every other write. Errors (a
// closed stream) lose the bytes silently.
void write_standard_output(std::string_view bytes);
// The line and a line feed, as one write.
void write_standard_output_line(std::string_view line);

// Writes the bytes to standard error without waiting for a full stream.
void write_standard_error(std::string_view bytes);

// Sends the C and C++ standard error streams (stderr, std::cerr, std::clog)
// through write_standard_error, each line whole, and has the process's
// exit end both streams (end_standard_streams). Called once at start.
void route_standard_error();

// The run is to end: from now on writes give up on a full stream. Safe in
// a signal handler and from any thread.
void let_standard_output_go();

// While a write to standard output waits for room: the last time the
// stream took bytes (or the wait began). None while no write waits.
std::optional<std::chrono::steady_clock::time_point> standard_output_stalled_since();

// The process ends: lets output go, gives standard error's backlog its
// moment, and says what either stream dropped. Also run at exit once
// standard error is routed.
void end_standard_streams();
// Ends both streams, then the process at once with the code.
[[noreturn]] void end_process_now(int code);

}  // namespace qz
