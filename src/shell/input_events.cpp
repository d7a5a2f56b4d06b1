/*
 * Turns SDL events into InputCall records holding the arguments of the script's __input, plus stop
 * and window-change flags, without acting on any of them. translate_window_event is the entry
 * point: it first releases a key press held back for its text, then dispatches by event type to
 * helpers that read and update InputState. A key press that may type text is parked in waiting_key
 * until SDL's text event supplies its key. held_keys lets a release repeat the key of its press.
 * Mouse and touch helpers keep the pointer position and button bits. input_arguments later
 * flattens a call to 7, 9 or 12 arguments by its count.
 */
#include "shell/input_events.h"

#include <cctype>

#include "shell/key_names.h"

namespace qz {
namespace {

// The modifiers that change the text a key types.
constexpr Uint16 shaping_mods = KMOD_SHIFT | KMOD_CAPS | KMOD_MODE;

// One wheel notch (a line) scrolls 40 CSS pixels, as in the browser.
constexpr double pixels_per_line = 40;

// Left and right modifier flags fold into one bit each: shift 1, control 2, alt 4, meta 8. Caps
// Lock and KMOD_MODE set none.
uint32_t modifier_bits(Uint16 mod) {
    uint32_t bits = 0;
    if (mod & KMOD_SHIFT) bits |= modifier_shift;
    if (mod & KMOD_CTRL) bits |= modifier_control;
    if (mod & KMOD_ALT) bits |= modifier_alt;
    if (mod & KMOD_GUI) bits |= modifier_meta;
    return bits;
}

// Shift+Control+L, Shift+Meta+L, Meta+Q and Meta+W end the run.
bool is_stop_combination(std::string_view code, uint32_t modifiers) {
    const bool shift = modifiers & modifier_shift;
    const bool control = modifiers & modifier_control;
    const bool meta = modifiers & modifier_meta;
    // KeyL with Shift alone, or with Control or Meta but no Shift, does not stop.
    if (code == "KeyL") return shift && (control || meta);
    return meta && (code == "KeyQ" || code == "KeyW");
}

// Encodes by range as 1 to 4 bytes. For U+00E9: 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) =
// 0xA9. The one caller has already excluded surrogates and points above 0x10FFFF.
void append_utf8(std::string& text, uint32_t point) {
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (point >> 18));
        text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// The key of a key that sent no text: its name, or the character of its key
// code (a letter upper-cased under Shift or Caps Lock), or "Unidentified".
std::string key_from_keycode(SDL_Keycode keycode, Uint16 mod) {
    if (auto name = named_key_value(keycode)) return std::string(*name);
    const auto point = static_cast<uint32_t>(keycode);
    // Control characters, space, DEL, key codes built from scan codes, and values that are not
    // Unicode scalar values have no character to show.
    if (keycode <= 0x20 || keycode == 0x7F || (point & SDLK_SCANCODE_MASK) || point > 0x10FFFF ||
        (point >= 0xD800 && point <= 0xDFFF)) {
        return "Unidentified";
    }
    std::string key;
    if (point < 0x80 && std::isalpha(static_cast<int>(point))) {
        // Shift and Caps Lock cancel each other. Either one alone upper-cases the letter; both
        // together leave 'a' as "a".
        const bool upper = ((mod & KMOD_SHIFT) != 0) != ((mod & KMOD_CAPS) != 0);
        key += static_cast<char>(upper ? std::toupper(static_cast<int>(point)) : static_cast<int>(point));
    } else {
        append_utf8(key, point);
    }
    return key;
}

InputCall pointer_call(const char* type, const InputState& state, double button) {
    return pointer_input(type, state.pointer_x, state.pointer_y, button, state.buttons);
}

// A count of 9 makes input_arguments append dx and dy.
InputCall moved(InputCall call, double dx, double dy) {
    call.dx = dx;
    call.dy = dy;
    call.count = 9;
    return call;
}

void key_event(InputState& state, const SDL_KeyboardEvent& event, InputOutcome& out) {
    // Updated before the early returns, so a key with no code name still changes the recorded
    // modifiers.
    state.modifiers = modifier_bits(event.keysym.mod);
    const auto code = key_code_name(event.keysym.scancode);
    if (!code) return;
    const bool press = event.state == SDL_PRESSED;
    // The press of a stop combination makes no call and no held_keys entry. Its release therefore
    // goes out with its key code's key.
    if (press && is_stop_combination(*code, state.modifiers)) {
        out.stop = true;
        return;
    }
    // One keydown per physical press.
    if (press && event.repeat) return;

    InputCall call = key_input(press ? "keydown" : "keyup", std::string(*code),
                               key_from_keycode(event.keysym.sym, event.keysym.mod), state.modifiers);
    const Uint16 shaping = event.keysym.mod & shaping_mods;
    // A key whose key code has no name may type text, so its call waits in waiting_key for
    // SDL_TEXTINPUT instead of going out now.
    if (press) {
        state.held_keys[event.keysym.scancode] = {call.key, shaping};
        if (!named_key_value(event.keysym.sym)) {
            // The key is the text that follows, when the key types one.
            state.waiting_key = InputState::WaitingKey{event.keysym.scancode, std::move(call)};
            return;
        }
    } else if (auto held = state.held_keys.find(event.keysym.scancode); held != state.held_keys.end()) {
        // The release reuses the press's key only when Shift, Caps and Mode are unchanged. If a
        // press with Shift typed "A" and Shift is let go first, the release says "a" from the key
        // code.
        if (held->second.shaping_mod == shaping) call.key = held->second.key;
        state.held_keys.erase(held);
    }
    out.calls.push_back(std::move(call));
}

void text_event(InputState& state, const SDL_TextInputEvent& event, InputOutcome& out) {
    // Text without a waiting press (a repeat's, or typed before the window
    // had focus) is not a key event of its own.
    if (!state.waiting_key) return;
    InputState::WaitingKey waiting = std::move(*state.waiting_key);
    state.waiting_key.reset();
    // SDL's text replaces the key code's key, and held_keys learns it so that the release says the
    // same.
    waiting.call.key = event.text;
    if (auto held = state.held_keys.find(waiting.scancode); held != state.held_keys.end()) {
        held->second.key = waiting.call.key;
    }
    out.calls.push_back(std::move(waiting.call));
}

void motion_event(InputState& state, const SDL_MouseMotionEvent& event, InputOutcome& out) {
    // Mouse events that SDL makes from touches are skipped; touch_event makes its own.
    if (event.which == SDL_TOUCH_MOUSEID) return;
    if (state.pointer_locked) {
        // Locked: the device's own movement, at the last position.
        for (const char* type : {"pointermove", "mousemove"}) {
            out.calls.push_back(moved(pointer_call(type, state, 0), event.xrel, event.yrel));
        }
        return;
    }
    // SDL's mouse positions are already logical, that is CSS, pixels.
    const double x = event.x, y = event.y;
    // The delta is measured from the stored position, which touch_event also moves for the primary
    // touch. The first mouse move after a touch therefore measures from where that touch was.
    const double dx = x - state.pointer_x, dy = y - state.pointer_y;
    state.pointer_x = x;
    state.pointer_y = y;
    for (const char* type : {"pointermove", "mousemove"}) {
        out.calls.push_back(moved(pointer_call(type, state, 0), dx, dy));
    }
}

void button_event(InputState& state, const SDL_MouseButtonEvent& event, InputOutcome& out) {
    if (event.which == SDL_TOUCH_MOUSEID) return;
    double button = 0;
    uint32_t bit = 0;
    // Button numbers and bits differ for middle and right: middle is button 1 but bit 4, right is
    // button 2 but bit 2.
    switch (event.button) {
        case SDL_BUTTON_LEFT: button = 0, bit = 1; break;
        case SDL_BUTTON_MIDDLE: button = 1, bit = 4; break;
        case SDL_BUTTON_RIGHT: button = 2, bit = 2; break;
        default: return;
    }
    if (event.state == SDL_PRESSED) {
        // The bit is set before the calls, so pointerdown's buttons include its own button. On
        // release it is cleared first, so pointerup's buttons do not.
        state.buttons |= bit;
        for (const char* type : {"pointerdown", "mousedown"}) out.calls.push_back(pointer_call(type, state, button));
        return;
    }
    state.buttons &= ~bit;
    for (const char* type : {"pointerup", "mouseup"}) out.calls.push_back(pointer_call(type, state, button));
    // A click follows every left release, wherever the press happened.
    if (bit == 1) out.calls.push_back(pointer_call("click", state, button));
}

void wheel_event(InputState& state, const SDL_MouseWheelEvent& event, InputOutcome& out) {
    if (event.which == SDL_TOUCH_MOUSEID) return;
    // SDL counts notches: positive y away from the user, positive x to the
    // right. The browser's positive dy scrolls the content down.
    const double flip = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    const double dx = event.preciseX * flip * pixels_per_line;
    const double dy = -event.preciseY * flip * pixels_per_line;
    InputCall call = pointer_call("wheel", state, 0);
    // The wheel call always reports no buttons held, whatever state.buttons says.
    call.buttons = 0;
    out.calls.push_back(moved(std::move(call), dx, dy));
}

void touch_event(InputState& state, const SDL_TouchFingerEvent& event, const WindowFacts& window,
                 InputOutcome& out) {
    // Touches that SDL makes up from the mouse are not touches.
    if (event.touchId == SDL_MOUSE_TOUCHID) return;
    // SDL gives finger positions as fractions 0..1 of the window; x 0.5 in an 800-wide window
    // becomes 400 CSS pixels.
    const double x = event.x * window.width, y = event.y * window.height;
    const auto finger = std::make_pair(event.touchId, event.fingerId);
    auto found = state.touches.find(finger);
    TouchPoint point;
    // A known finger keeps its id and last position. A new finger gets the next id, and its first
    // dx and dy are 0.
    if (found != state.touches.end()) {
        point = found->second;
    } else {
        point = {state.next_touch_id++, x, y};
    }
    // The first finger down while no primary exists becomes primary. Fingers already down when it
    // lifts stay secondary; the next new finger down becomes primary.
    if (event.type == SDL_FINGERDOWN && !state.primary_touch) state.primary_touch = point.id;
    const bool primary = state.primary_touch == point.id;
    const double dx = x - point.x, dy = y - point.y;

    // Only the primary touch also drives the mouse events.
    std::vector<const char*> types;
    double buttons = 1;
    switch (event.type) {
        case SDL_FINGERDOWN: types = {"pointerdown", "mousedown"}; break;
        case SDL_FINGERMOTION: types = {"pointermove", "mousemove"}; break;
        // Only SDL_FINGERUP reaches here, since the caller dispatches just the three types. It
        // also clicks, and buttons 0 marks the lift.
        default: types = {"pointerup", "mouseup", "click"}, buttons = 0; break;
    }
    // Secondary touches keep only the pointer event.
    if (!primary) types.resize(1);
    if (buttons != 0) {
        state.touches[finger] = {point.id, x, y};
    } else {
        state.touches.erase(finger);
        if (primary) state.primary_touch.reset();
    }
    if (primary) {
        state.pointer_x = x;
        state.pointer_y = y;
    }
    for (const char* type : types) {
        // Touch calls carry button 0, with buttons 1 while down or moving.
        InputCall call = pointer_input(type, x, y, 0, buttons);
        call.dx = dx;
        call.dy = dy;
        call.pid = point.id + 2.0;
        call.ptype = "touch";
        call.prim = primary ? 1 : 0;
        call.count = 12;
        out.calls.push_back(std::move(call));
    }
}

void window_event(InputState& state, const SDL_WindowEvent& event, const WindowFacts& window, InputOutcome& out) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.stop = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            // A restored window sends no size change of its own, and a new
            // display may bring a new scale factor with the same size.
            out.window = WindowChange::resized;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.window = WindowChange::minimized;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Focus changes matter only to docked windows; elsewhere focused is left as it was.
            if (!window.docked) break;
            state.focused = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            out.window = WindowChange::level;
            break;
        default:
            break;
    }
}

}  // namespace

// A key puts its modifier bits in the buttons slot, so a key call's seventh argument is its
// modifiers.
InputCall key_input(std::string type, std::string code, std::string key, double modifiers) {
    InputCall call;
    call.type = std::move(type);
    call.code = std::move(code);
    call.key = std::move(key);
    call.buttons = modifiers;
    return call;
}

InputCall pointer_input(std::string type, double x, double y, double button, double buttons) {
    InputCall call;
    call.type = std::move(type);
    call.x = x;
    call.y = y;
    call.button = button;
    call.buttons = buttons;
    return call;
}

// The arguments follow InputCall's field order. count 9 appends the move pair, and count 12 also
// appends the touch triple.
std::vector<ScriptArg> input_arguments(const InputCall& call) {
    std::vector<ScriptArg> args = {call.type, call.code, call.key, call.x, call.y, call.button, call.buttons};
    if (call.count >= 9) {
        args.emplace_back(call.dx);
        args.emplace_back(call.dy);
    }
    if (call.count >= 12) {
        args.emplace_back(call.pid);
        args.emplace_back(call.ptype);
        args.emplace_back(call.prim);
    }
    return args;
}

// Gives the stop answer translate_window_event would give, without reading or changing any state.
bool is_stop_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: return true;
        case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_CLOSE;
        case SDL_KEYDOWN: {
            const auto code = key_code_name(event.key.keysym.scancode);
            return code && is_stop_combination(*code, modifier_bits(event.key.keysym.mod));
        }
        default: return false;
    }
}

InputOutcome translate_window_event(InputState& state, const SDL_Event& event, const WindowFacts& window) {
    InputOutcome out;
    // Text goes straight to the waiting press. Flushing the press first would send it with its key
    // code's key and leave the text unmatched.
    if (event.type == SDL_TEXTINPUT) {
        text_event(state, event.text, out);
        return out;
    }
    // Any other event sends a waiting key press first, with its key code's key.
    out.calls = take_waiting_key(state);
    switch (event.type) {
        case SDL_QUIT: out.stop = true; break;
        case SDL_WINDOWEVENT: window_event(state, event.window, window, out); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: key_event(state, event.key, out); break;
        case SDL_MOUSEMOTION: motion_event(state, event.motion, out); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: button_event(state, event.button, out); break;
        case SDL_MOUSEWHEEL: wheel_event(state, event.wheel, out); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: touch_event(state, event.tfinger, window, out); break;
        default: break;
    }
    return out;
}

// Holds at most one call, moved out and cleared so it is never sent twice.
std::vector<InputCall> take_waiting_key(InputState& state) {
    std::vector<InputCall> calls;
    if (state.waiting_key) {
        calls.push_back(std::move(state.waiting_key->call));
        state.waiting_key.reset();
    }
    return calls;
}

}  // namespace qz
