#pragma once
// The host bridge's control lines, handled once per frame on the main
// thread: exit, window rectangle, visibility and level; every other line
// is a message to the game.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/host_line_reader.h"

namespace qz {

struct HostLine {
    enum class Kind { exit, ignored, rect, hide, top, message };
    Kind kind = Kind::message;
    std::array<double, 4> rect{};  // x, y, width, height in logical pixels
    bool on = false;               // hide the window / pin it on top
};

// What one line asks for. Prefixes are case-sensitive and include their
// blank; a QZRECT without exactly four finite numbers is ignored.
HostLine parse_host_line(std::string_view line);

// What the host's lines act on.
struct HostWindow {
    SDL_Window* window = nullptr;
    double scale = 1;                 // physical pixels per logical pixel
    uint32_t max_side = 16384;        // the GPU's largest texture side, in physical pixels
    std::function<void(bool)> pin{};  // QZTOP: pins the window on top or lets it go
    // After each QZRECT, in line order: the inner size in physical pixels
    // that the window is to take.
    std::function<void(uint32_t width, uint32_t height)> sized{};
    std::function<void()> placed{};   // after the frame's QZRECT lines moved and sized the window
    std::function<void(std::string line)> message{};  // every other line, for the game
};

// The inner size in logical pixels that a QZRECT asks for: its width and
// height rounded and clamped to 1 .. the largest side.
std::array<int, 2> requested_inner_size(const HostWindow& target, const std::array<double, 4>& rect);

// Moves the window's outer top-left corner to (x, y) and requests the inner
// size of requested_inner_size.
void place_window(const HostWindow& target, const std::array<double, 4>& rect);

// Handles every line waiting in the queue, in arrival order, and says on
// standard error how many were dropped. Each QZRECT tells its size at once,
// so that the lines after it see it; the window itself is placed once, after
// the lines, where the last QZRECT puts it: each placement is a round trip
// to the window system. False when QZEXIT or the end of input followed
// them: the loop is to end.
bool handle_host_lines(HostLineQueue& queue, const HostWindow& target);

}  // namespace qz
