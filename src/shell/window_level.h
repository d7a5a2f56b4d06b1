#pragma once
// Whether the window stays on top: a docked window does while it has the
// focus or the host pins it; any other window only while pinned.

#include <SDL.h>

namespace qz {

struct WindowLevel {
    bool docked = false;
    bool focused = true;  // follows the focus of docked windows only
    bool pinned = true;   // the host's QZTOP

    bool on_top() const { return pinned || (docked && focused); }
};

inline void apply_window_level(SDL_Window* window, const WindowLevel& level) {
    if (window != nullptr) SDL_SetWindowAlwaysOnTop(window, level.on_top() ? SDL_TRUE : SDL_FALSE);
}

}  // namespace qz
