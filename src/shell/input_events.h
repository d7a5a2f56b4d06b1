#pragma once
// Window input turned into calls of the script's __input: SDL's key, text,
// mouse, wheel and touch events, and the window events that end the run,
// resize the page or change the window level. The translation is pure: it
// reads an event and the state kept between events, and answers what the
// shell is to do; it touches no window and no script.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "script/script_runtime.h"

namespace qz {

// One call of __input. Keys pass the first 7 arguments, pointer moves and
// the wheel 9, touches all 12.
struct InputCall {
    std::string type;
    std::string code;
    std::string key;
    double x = 0;
    double y = 0;
    double button = 0;
    double buttons = 0;  // for keys: the modifier bits
    double dx = 0;
    double dy = 0;
    double pid = 0;
    std::string ptype;
    double prim = 0;
    int count = 7;
};

std::vector<ScriptArg> input_arguments(const InputCall& call);

// A key call: its code, key and modifier bits.
InputCall key_input(std::string type, std::string code, std::string key, double modifiers);
// A button or click call at (x, y).
InputCall pointer_input(std::string type, double x, double y, double button, double buttons);

inline constexpr uint32_t modifier_shift = 1;
inline constexpr uint32_t modifier_control = 2;
inline constexpr uint32_t modifier_alt = 4;
inline constexpr uint32_t modifier_meta = 8;

struct TouchPoint {
    uint32_t id = 0;  // small, handed out per touch; the script sees id + 2
    double x = 0;
    double y = 0;
};

// What input keeps between events.
struct InputState {
    double pointer_x = 0;  // CSS pixels
    double pointer_y = 0;
    uint32_t buttons = 0;    // 1 left, 2 right, 4 middle
    uint32_t modifiers = 0;  // modifier_shift and the others
    bool pointer_locked = false;
    bool focused = true;  // followed for docked windows only
    bool pinned = true;   // the host asked for always-on-top
    std::optional<uint32_t> primary_touch;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, TouchPoint> touches;
    uint32_t next_touch_id = 0;
    // A key press whose key is the text SDL sends right after it.
    struct WaitingKey {
        SDL_Scancode scancode;
        InputCall call;
    };
    std::optional<WaitingKey> waiting_key;
    // The key each held key went down with and the modifiers that shaped
    // it: a release under the same modifiers says the same key.
    struct HeldKey {
        std::string key;
        Uint16 shaping_mod = 0;
    };
    std::map<SDL_Scancode, HeldKey> held_keys;
};

// What the shell needs to know of its window.
struct WindowFacts {
    double width = 0;  // inner size in logical (CSS) pixels
    double height = 0;
    bool docked = false;
};

enum class WindowChange {
    none,
    resized,    // read the window's size again and resize the page
    minimized,  // the page gets a size of 0
    level,      // on top when focused or pinned
};

struct InputOutcome {
    std::vector<InputCall> calls;  // in order
    bool stop = false;             // end the event loop
    WindowChange window = WindowChange::none;
};

InputOutcome translate_window_event(InputState& state, const SDL_Event& event, const WindowFacts& window);

// Whether the event ends the run, whatever came before it: a quit request,
// the window's close, a stop key combination pressed.
bool is_stop_event(const SDL_Event& event);

// A key press still waiting for its text goes out with the key its key code
// gives; called once the event queue is empty.
std::vector<InputCall> take_waiting_key(InputState& state);

}  // namespace qz
