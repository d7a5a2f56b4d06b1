// The browser's key names that SDL's scan codes and key codes map to.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/key_names.h"

namespace qz {
namespace {

// Every physical key name the page may see (the W3C UI Events code values
// that the window layer knows).
const std::set<std::string> known_codes = {
    "Backquote", "Backslash", "BracketLeft", "BracketRight", "Comma", "Digit0", "Digit1", "Digit2", "Digit3",
    "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9", "Equal", "IntlBackslash", "IntlRo", "IntlYen",
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN",
    "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ", "Minus",
    "Period", "Quote", "Semicolon", "Slash", "AltLeft", "AltRight", "Backspace", "CapsLock", "ContextMenu",
    "ControlLeft", "ControlRight", "Enter", "MetaLeft", "MetaRight", "ShiftLeft", "ShiftRight", "Space", "Tab",
    "Convert", "KanaMode", "Lang1", "Lang2", "Lang3", "Lang4", "Lang5", "NonConvert", "Delete", "End", "Help",
    "Home", "Insert", "PageDown", "PageUp", "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp", "NumLock", "Numpad0",
    "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9", "NumpadAdd",
    "NumpadBackspace", "NumpadClear", "NumpadClearEntry", "NumpadComma", "NumpadDecimal", "NumpadDivide",
    "NumpadEnter", "NumpadEqual", "NumpadHash", "NumpadMemoryAdd", "NumpadMemoryClear", "NumpadMemoryRecall",
    "NumpadMemoryStore", "NumpadMemorySubtract", "NumpadMultiply", "NumpadParenLeft", "NumpadParenRight",
    "NumpadStar", "NumpadSubtract", "Escape", "Fn", "FnLock", "PrintScreen", "ScrollLock", "Pause", "BrowserBack",
    "BrowserFavorites", "BrowserForward", "BrowserHome", "BrowserRefresh", "BrowserSearch", "BrowserStop", "Eject",
    "LaunchApp1", "LaunchApp2", "LaunchMail", "MediaPlayPause", "MediaSelect", "MediaStop", "MediaTrackNext",
    "MediaTrackPrevious", "Power", "Sleep", "AudioVolumeDown", "AudioVolumeMute", "AudioVolumeUp", "WakeUp", "Meta",
    "Hyper", "Turbo", "Abort", "Resume", "Suspend", "Again", "Copy", "Cut", "Find", "Open", "Paste", "Props",
    "Select", "Undo", "Hiragana", "Katakana", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11",
    "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24", "F25", "F26", "F27",
    "F28", "F29", "F30", "F31", "F32", "F33", "F34", "F35",
};

// Every name that key_code_name returns across the whole scan-code range must be a known browser
// code. Distinct names are also counted, so a table that silently lost most of its entries would
// fail the lower bound.
TEST(KeyNames, EveryScanCodeNameIsABrowserCode) {
    // Pins the size of the list so that an edit to known_codes, which would change what this test
    // accepts, is noticed here.
    ASSERT_EQ(known_codes.size(), 194u);
    std::set<std::string> named;
    // Walks every scan-code value, including the gaps SDL leaves unassigned; those must give
    // nullopt or a known name.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (auto name = key_code_name(static_cast<SDL_Scancode>(scancode))) {
            EXPECT_TRUE(known_codes.count(std::string(*name))) << *name;
            named.insert(std::string(*name));
        }
    }
    // Letters, digits, the keypad, modifiers, function and media keys.
    EXPECT_GE(named.size(), 140u);
}

// key_code_name gives the physical code, or nullopt for SDL_SCANCODE_UNKNOWN. named_key_value
// gives the key value only for non-printing keys and for space, which becomes " ". Both GUI keys
// become "Super". It gives nullopt for letters and keypad digits, whose key value has to come from
// elsewhere.
TEST(KeyNames, SpotChecks) {
    EXPECT_EQ(key_code_name(SDL_SCANCODE_A), "KeyA");
    EXPECT_EQ(key_code_name(SDL_SCANCODE_Z), "KeyZ");
    EXPECT_EQ(key_code_name(SDL_SCANCODE_1), "Digit1");
    EXPECT_EQ(key_code_name(SDL_SCANCODE_0), "Digit0");
    EXPECT_EQ(key_code_name(SDL_SCANCODE_GRAVE), "Backquote");
    EXPECT_EQ(key_code_name(SDL_SCANCODE_LGUI), "MetaLeft");
    EXPECT_EQ(key_code_name(SDL_SCANCODE_KP_MINUS), "NumpadSubtract");
    EXPECT_EQ(key_code_name(SDL_SCANCODE_UNKNOWN), std::nullopt);
    EXPECT_EQ(named_key_value(SDLK_SPACE), " ");
    EXPECT_EQ(named_key_value(SDLK_ESCAPE), "Escape");
    EXPECT_EQ(named_key_value(SDLK_RGUI), "Super");
    EXPECT_EQ(named_key_value(SDLK_LCTRL), "Control");
    EXPECT_EQ(named_key_value(SDLK_a), std::nullopt);
    EXPECT_EQ(named_key_value(SDLK_KP_1), std::nullopt);
}

}  // namespace
}  // namespace qz
