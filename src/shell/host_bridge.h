#pragma once
// The host bridge's control lines, handled once per frame on the main
// thread: exit, window rectangle, visibility and level; every other line
// is a message to the game.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "shell/host_line_reader.h"

namespace qz {

class ScriptRuntime;

struct HostLine {
    enum class Kind { exit, ignored, rect, hide, top, message };
    Kind kind = Kind::message;
    std::array<double, 4> rect{};  // x, y, width, height in logical pixels
    bool on = false;               // hide the window / pin it on top
};

// What one line asks for. Prefixes are case-sensitive and include their
// blank; a QZRECT without exactly four finite numbers is ignored.
HostLine parse_host_line(std::string_view line);

// A QZRECT followed by another with only ignored lines between is
// superseded: the window would be moved on at once. Such lines become
// ignored, so that a run of them, as a host sends while its own window is
// dragged, moves the window once, to where the last one puts it.
void skip_superseded_rects(std::vector<HostLine>& lines);

// What the host's lines act on.
struct HostWindow {
    SDL_Window* window = nullptr;
    double scale = 1;                 // physical pixels per logical pixel
    uint32_t max_side = 16384;        // the GPU's largest texture side, in physical pixels
    std::function<void(bool)> pin{};  // QZTOP: pins the window on top or lets it go
    std::function<void()> placed{};   // after a QZRECT moved and sized the window
};

// Moves the window's outer top-left corner to (x, y) and requests an inner
// size of width × height, clamped to 1 .. the largest side.
void place_window(const HostWindow& target, const std::array<double, 4>& rect);

// Handles every line waiting in the queue, in arrival order, and says on
// standard error how many were dropped. False when QZEXIT or the end of
// input followed them: the loop is to end.
bool handle_host_lines(HostLineQueue& queue, const HostWindow& target, ScriptRuntime& runtime);

}  // namespace qz
