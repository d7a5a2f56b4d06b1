#pragma once
// Standard output, where the player writes its protocol lines, the game's
// log and its reports. Every writer goes through here, so that lines keep
// their order and none is split by another.
//
// A host that stops reading leaves the stream full: a write then waits for
// room, and so the game's frames wait too. Once the run is to end (the
// host's QZEXIT or the end of its input, a stop signal), a write waits at
// most a moment longer; what the stream has not taken by then is dropped,
// with all output after it, so that the run can end whatever the host does
// with the stream.

#include <functional>
#include <string_view>

namespace qz {

// Writes the bytes whole, in order with every other write. Errors (a
// closed stream) lose the bytes silently.
void write_standard_output(std::string_view bytes);
// The line and a line feed, as one write.
void write_standard_output_line(std::string_view line);

// The run is to end: from now on writes give up on a full stream. Safe in
// a signal handler and from any thread.
void let_standard_output_go();

// Told (true) when a write begins to wait for a full stream and (false)
// when it stops waiting; called on the writing thread.
void on_standard_output_wait(std::function<void(bool waiting)> observer);

}  // namespace qz
