#pragma once
// The browser's names for keys: the physical key (`code`) of an SDL scan
// code and the logical key (`key`) of an SDL key code that names a key
// rather than producing text.

#include <SDL.h>

#include <optional>
#include <string_view>

namespace qz {

// "KeyA", "ShiftLeft", "MetaLeft" for the Windows-logo key, ...; none for a
// scan code the page has no name for.
std::optional<std::string_view> key_code_name(SDL_Scancode scancode);

// "Enter", "ArrowLeft", "Shift", "Super" for the Windows-logo key, " " for
// the space bar, ...; none for keys whose logical key is the text they type.
std::optional<std::string_view> named_key_value(SDL_Keycode keycode);

}  // namespace qz
