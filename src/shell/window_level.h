#pragma once
// Whether the window stays on top: a docked window does while it has the
// focus or the host pins it; any other window only while pinned.

#include <SDL.h>

namespace qz {

constexpr bool window_on_top(bool docked, bool focused, bool pinned) { return pinned || (docked && focused); }

inline void set_window_on_top(SDL_Window* window, bool on_top) {
    if (window != nullptr) SDL_SetWindowAlwaysOnTop(window, on_top ? SDL_TRUE : SDL_FALSE);
}

}  // namespace qz
