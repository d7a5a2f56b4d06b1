// SDL's window events turned into __input calls: sequences of events from a
// fresh input state, each with the calls they give (one line per call, its
// arguments joined by commas), whether they end the run and what they ask
// of the window. Touches are here because Xvfb cannot make them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/number.h"
#include "shell/input_events.h"

namespace qz {
namespace {

// Builds a keyboard event with only the fields the translator reads; `event{}` zeroes the rest.
// The pressed/released state follows the type, so a keydown is always SDL_PRESSED. A true `repeat`
// marks the auto-repeat of a held key, which the translator drops unless it is a stop combination.
SDL_Event key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    return key(SDL_KEYDOWN, scancode, sym, mod);
}
SDL_Event up(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    return key(SDL_KEYUP, scancode, sym, mod);
}

// The copy stops one byte short of the buffer, and `event{}` has zeroed that last byte, so the
// text stays terminated even when `typed` is too long.
SDL_Event text(const char* typed) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, typed, sizeof event.text.text - 1);
    return event;
}

// `x`,`y` is the window position and `xrel`,`yrel` is the step the device reports. The translator
// uses the step only while the pointer is locked. Passing SDL_TOUCH_MOUSEID as `which` marks the
// event as made up from a touch.
SDL_Event motion(int x, int y, int xrel = 0, int yrel = 0, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    return event;
}

// `which_button` is SDL's button number, and the translator maps it to the browser's. Left gives
// button 0 and the held-buttons bit 1, right gives 2 and 2, middle gives 1 and 4. X1 gives
// nothing.
SDL_Event button(Uint32 type, Uint8 which_button, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = which_button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// Sets the fractional amounts, so half a notch can be tested. SDL_MOUSEWHEEL_FLIPPED makes the
// translator invert both signs.
SDL_Event wheel(float x, float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.which = which;
    event.wheel.preciseX = x;
    event.wheel.preciseY = y;
    event.wheel.direction = direction;
    return event;
}

// `x` and `y` are fractions of the window, scaled by the translator. With the 400×300 window of
// expect_case, 0.5,0.5 becomes 200,150. `device` defaults to 1; SDL_MOUSE_TOUCHID marks a touch
// made up from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = device;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event window_event(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// Renders each argument, numbers through number_text so 5 and -2 print as integers and strings as
// they stand. An empty string argument therefore shows as two commas in a row, as in
// "pointermove,,,10,20".
std::string call_text(const InputCall& call) {
    std::string line;
    for (const ScriptArg& arg : input_arguments(call)) {
        if (!line.empty()) line += ',';
        if (const double* number = std::get_if<double>(&arg)) line += number_text(*number);
        else line += std::get<std::string>(arg);
    }
    return line;
}

// One scenario: the events, then each expected call in the call_text form. `window` is the last
// non-none change expected over the batch. `before` can seed the state, for example a locked
// pointer. `docked` is copied into WindowFacts.
struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::string> calls;
    bool stop = false;
    WindowChange window = WindowChange::none;
    std::function<void(InputState&)> before = nullptr;
    bool docked = false;
};

// Runs the events as one batch of the event queue: a press still waiting
// for its text goes out at the end.
void expect_case(const Case& c) {
    // A new InputState per case, so no held key, button, finger or position leaks from one case
    // into the next.
    InputState state;
    if (c.before) c.before(state);
    WindowFacts facts;
    // The fixed 400×300 size is what turns finger fractions into pixels: a finger at 0.25,0.5
    // lands at 100,150.
    facts.width = 400;
    facts.height = 300;
    facts.docked = c.docked;
    std::vector<std::string> calls;
    bool stop = false;
    WindowChange window = WindowChange::none;
    for (const SDL_Event& event : c.events) {
        const InputOutcome outcome = translate_window_event(state, event, facts);
        for (const InputCall& call : outcome.calls) calls.push_back(call_text(call));
        // Once any event of the batch asks to stop, the batch as a whole stops, even if later
        // events do not.
        stop = stop || outcome.stop;
        // Only a real change overwrites, so a later event with no window change cannot hide an
        // earlier resize.
        if (outcome.window != WindowChange::none) window = outcome.window;
    }
    // Flushes a keydown still waiting for its text. For Alt+Q no text ever follows, so its keydown
    // only appears here.
    for (const InputCall& call : take_waiting_key(state)) calls.push_back(call_text(call));
    EXPECT_EQ(calls, c.calls) << c.name;
    EXPECT_EQ(stop, c.stop) << c.name;
    // A queue looked through while the script is held (a pause in the
    // debugger) finds the same stops, each from its event alone.
    const bool any_stop =
        std::any_of(c.events.begin(), c.events.end(), [](const SDL_Event& event) { return is_stop_event(event); });
    // Checks that is_stop_event, which sees one event without any state, finds a stop in exactly
    // the cases where the stateful translation stopped.
    EXPECT_EQ(any_stop, c.stop) << c.name;
    EXPECT_EQ(window, c.window) << c.name;
}

// The last number of each key call is the modifier sum: Shift 1, Control 2, Alt 4, Meta 8, so
// Shift with Control gives 3. Printing keys wait for the text event to learn their key value.
// Named keys do not wait.
TEST(InputTranslation, KeysGiveTheBrowsersCodeKeyAndModifiers) {
    const Case cases[] = {
        {"a letter takes its key from the text that follows",
         {down(SDL_SCANCODE_A, SDLK_a), text("a"), up(SDL_SCANCODE_A, SDLK_a)},
         {"keydown,KeyA,a,0,0,0,0", "keyup,KeyA,a,0,0,0,0"}},
        {"Shift gives the capital, and the release says the same",
         {down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), down(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), text("A"),
          up(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
         {"keydown,ShiftLeft,Shift,0,0,0,1", "keydown,KeyA,A,0,0,0,1", "keyup,KeyA,A,0,0,0,1",
          "keyup,ShiftLeft,Shift,0,0,0,0"}},
        {"a release after Shift was let go takes the key of the moment",
         {down(SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT), text("!"), up(SDL_SCANCODE_1, SDLK_1)},
         {"keydown,Digit1,!,0,0,0,1", "keyup,Digit1,1,0,0,0,0"}},
        {"Shift and Caps Lock cancel out when a letter types no text",
         {down(SDL_SCANCODE_B, SDLK_b, KMOD_RSHIFT | KMOD_CAPS), down(SDL_SCANCODE_C, SDLK_c, KMOD_CAPS)},
         {"keydown,KeyB,b,0,0,0,1", "keydown,KeyC,C,0,0,0,0"}},
        {"repeats of a held key are dropped, with their text",
         {down(SDL_SCANCODE_W, SDLK_w), text("w"), key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w, KMOD_NONE, true), text("w"),
          up(SDL_SCANCODE_W, SDLK_w)},
         {"keydown,KeyW,w,0,0,0,0", "keyup,KeyW,w,0,0,0,0"}},
        {"Control+L types no text and is passed on",
         {down(SDL_SCANCODE_L, SDLK_l, KMOD_LCTRL), up(SDL_SCANCODE_L, SDLK_l, KMOD_LCTRL)},
         {"keydown,KeyL,l,0,0,0,2", "keyup,KeyL,l,0,0,0,2"}},
        {"a press whose text never comes goes out at the end of the batch",
         {down(SDL_SCANCODE_Q, SDLK_q, KMOD_LALT)},
         {"keydown,KeyQ,q,0,0,0,4"}},
        {"named keys go out at once and ignore text",
         {down(SDL_SCANCODE_SPACE, SDLK_SPACE), text(" "), down(SDL_SCANCODE_RETURN, SDLK_RETURN),
          down(SDL_SCANCODE_LEFT, SDLK_LEFT), down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER),
          down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT)},
         {"keydown,Space, ,0,0,0,0", "keydown,Enter,Enter,0,0,0,0", "keydown,ArrowLeft,ArrowLeft,0,0,0,0",
          "keydown,NumpadEnter,Enter,0,0,0,0", "keydown,AltRight,Alt,0,0,0,4"}},
        {"the Windows-logo keys are Meta with the key Super",
         {down(SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI), up(SDL_SCANCODE_RGUI, SDLK_RGUI)},
         {"keydown,MetaLeft,Super,0,0,0,8", "keyup,MetaRight,Super,0,0,0,0"}},
        {"a key code outside ASCII is its character; no key code is Unidentified",
         {down(SDL_SCANCODE_SEMICOLON, 0xE9), down(SDL_SCANCODE_APOSTROPHE, SDLK_UNKNOWN),
          down(SDL_SCANCODE_F13, SDLK_F13)},
         {"keydown,Semicolon,é,0,0,0,0", "keydown,Quote,Unidentified,0,0,0,0", "keydown,F13,F13,0,0,0,0"}},
        {"keys without a browser code are dropped",
         {down(SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN), down(SDL_SCANCODE_KP_XOR, SDLK_KP_XOR), text("x")},
         {}},
        {"a keydown waiting for its text goes out before the next event",
         {down(SDL_SCANCODE_D, SDLK_d), motion(3, 4)},
         {"keydown,KeyD,d,0,0,0,0", "pointermove,,,3,4,0,0,3,4", "mousemove,,,3,4,0,0,3,4"}},
    };
    // Each case runs through expect_case, which reports failures under the case name.
    for (const Case& c : cases) expect_case(c);
}

// A stop combination is swallowed on press, even as a repeat, and ends the run. For
// Shift+Control+L the later keyup is still sent, with key "L" and modifiers 3.
TEST(InputTranslation, StopCombinationsEndTheRunUnseen) {
    const Case cases[] = {
        {"Shift+Control+L",
         {down(SDL_SCANCODE_L, SDLK_l, KMOD_LSHIFT | KMOD_RCTRL), up(SDL_SCANCODE_L, SDLK_l, KMOD_LSHIFT | KMOD_RCTRL)},
         {"keyup,KeyL,L,0,0,0,3"},
         true},
        {"Shift+Meta+L", {down(SDL_SCANCODE_L, SDLK_l, KMOD_LSHIFT | KMOD_LGUI)}, {}, true},
        {"Meta+Q", {down(SDL_SCANCODE_Q, SDLK_q, KMOD_LGUI)}, {}, true},
        {"Meta+W, also as a repeat", {key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w, KMOD_RGUI, true)}, {}, true},
        {"Meta+L alone is passed on", {down(SDL_SCANCODE_L, SDLK_l, KMOD_LGUI)}, {"keydown,KeyL,l,0,0,0,8"}},
        {"Control+Q is passed on", {down(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL)}, {"keydown,KeyQ,q,0,0,0,2"}},
    };
    for (const Case& c : cases) expect_case(c);
}

// Pointer calls carry x,y, button and held buttons, then for moves and wheels two more numbers. A
// move reports its step from the last position, starting from 0,0. Wheel amounts are 40 pixels a
// notch with down positive: y -1 gives 40, and y 0.5 gives -20.
TEST(InputTranslation, MouseMovesButtonsAndTheWheel) {
    const Case cases[] = {
        {"moves carry the step from the last position",
         {motion(10, 20), motion(15, 18)},
         {"pointermove,,,10,20,0,0,10,20", "mousemove,,,10,20,0,0,10,20", "pointermove,,,15,18,0,0,5,-2",
          "mousemove,,,15,18,0,0,5,-2"}},
        {"a right click has button 2, buttons 2 then 0, and no click",
         {motion(7, 8), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT)},
         {"pointermove,,,7,8,0,0,7,8", "mousemove,,,7,8,0,0,7,8", "pointerdown,,,7,8,2,2", "mousedown,,,7,8,2,2",
          "pointerup,,,7,8,2,0", "mouseup,,,7,8,2,0"}},
        {"held buttons add up; the left release clicks; other buttons are ignored",
         {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE),
          button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)},
         {"pointerdown,,,0,0,0,1", "mousedown,,,0,0,0,1", "pointerdown,,,0,0,1,5", "mousedown,,,0,0,1,5",
          "pointerup,,,0,0,0,4", "mouseup,,,0,0,0,4", "click,,,0,0,0,4"}},
        {"one notch down scrolls 40 pixels down; flipped wheels and sideways notches too",
         {motion(5, 6), wheel(0, -1), wheel(0, 1, SDL_MOUSEWHEEL_FLIPPED), wheel(1, 0), wheel(0, 0.5f)},
         {"pointermove,,,5,6,0,0,5,6", "mousemove,,,5,6,0,0,5,6", "wheel,,,5,6,0,0,0,40", "wheel,,,5,6,0,0,0,40",
          "wheel,,,5,6,0,0,40,0", "wheel,,,5,6,0,0,0,-20"}},
        {"mouse events that SDL makes up from touches are dropped",
         {motion(1, 1, 1, 1, SDL_TOUCH_MOUSEID), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          wheel(0, 1, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID)},
         {}},
        {"while locked, moves are the device's steps at the last position",
         {motion(30, 40, 3, -4), motion(31, 44, 0, 9)},
         {"pointermove,,,12,13,0,0,3,-4", "mousemove,,,12,13,0,0,3,-4", "pointermove,,,12,13,0,0,0,9",
          "mousemove,,,12,13,0,0,0,9"},
         false,
         WindowChange::none,
         [](InputState& state) {
             // Seeds a locked pointer at 12,13. Moves then keep that position and report only
             // xrel,yrel, ignoring the 30,40 and 31,44 of the events.
             state.pointer_locked = true;
             state.pointer_x = 12;
             state.pointer_y = 13;
         }},
    };
    for (const Case& c : cases) expect_case(c);
}

// Touches add pointer id, type and a primary flag. Ids start at 2 and are not reused at once:
// after id 2 lifts, the next finger gets 4. Mouse calls and the click come only from the primary
// finger. A finger that goes down while no other finger is held becomes the new primary.
TEST(InputTranslation, TouchesArePointersWithSmallIdsAndTheFirstDrivesTheMouse) {
    // A finger id near the top of the 64-bit range still becomes pointer id 2. This shows that the
    // ids handed out do not depend on SDL's finger ids.
    const SDL_FingerID big = 0x7ffffffffffffff1;
    const Case cases[] = {
        {"two fingers, the first lifted, then a third",
         {finger(SDL_FINGERDOWN, big, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 9, 0.25f, 0.5f),
          finger(SDL_FINGERMOTION, big, 0.75f, 0.5f), finger(SDL_FINGERUP, big, 0.75f, 0.5f),
          finger(SDL_FINGERDOWN, 5, 0.5f, 1), finger(SDL_FINGERMOTION, 9, 0.25f, 0.25f),
          finger(SDL_FINGERUP, 9, 0.25f, 0.25f)},
         {
             "pointerdown,,,200,150,0,1,0,0,2,touch,1",
             "mousedown,,,200,150,0,1,0,0,2,touch,1",
             "pointerdown,,,100,150,0,1,0,0,3,touch,0",
             "pointermove,,,300,150,0,1,100,0,2,touch,1",
             "mousemove,,,300,150,0,1,100,0,2,touch,1",
             "pointerup,,,300,150,0,0,0,0,2,touch,1",
             "mouseup,,,300,150,0,0,0,0,2,touch,1",
             "click,,,300,150,0,0,0,0,2,touch,1",
             "pointerdown,,,200,300,0,1,0,0,4,touch,1",
             "mousedown,,,200,300,0,1,0,0,4,touch,1",
             "pointermove,,,100,75,0,1,0,-75,3,touch,0",
             "pointerup,,,100,75,0,0,0,0,3,touch,0",
         }},
        {"the primary finger moves the mouse pointer",
         {finger(SDL_FINGERDOWN, 1, 0.125f, 0.25f), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)},
         {"pointerdown,,,50,75,0,1,0,0,2,touch,1", "mousedown,,,50,75,0,1,0,0,2,touch,1", "pointerdown,,,50,75,0,1",
          "mousedown,,,50,75,0,1"}},
        {"the same finger id on two devices is two touches",
         {finger(SDL_FINGERDOWN, 1, 0, 0, 1), finger(SDL_FINGERDOWN, 1, 0, 0, 2)},
         {"pointerdown,,,0,0,0,1,0,0,2,touch,1", "mousedown,,,0,0,0,1,0,0,2,touch,1",
          "pointerdown,,,0,0,0,1,0,0,3,touch,0"}},
        {"touches that SDL makes up from the mouse are dropped",
         {finger(SDL_FINGERDOWN, 1, 0, 0, SDL_MOUSE_TOUCHID)},
         {}},
    };
    for (const Case& c : cases) expect_case(c);
}

// Close and quit stop the run. Size, restore and display changes all ask for a resize. A focus
// change asks for a level change only when the window is docked.
TEST(InputTranslation, WindowEventsEndTheRunResizeOrSetTheLevel) {
    const Case cases[] = {
        {"close request", {window_event(SDL_WINDOWEVENT_CLOSE)}, {}, true},
        {"quit", {SDL_Event{SDL_QUIT}}, {}, true},
        {"size change", {window_event(SDL_WINDOWEVENT_SIZE_CHANGED)}, {}, false, WindowChange::resized},
        {"minimised", {window_event(SDL_WINDOWEVENT_MINIMIZED)}, {}, false, WindowChange::minimized},
        {"restored", {window_event(SDL_WINDOWEVENT_RESTORED)}, {}, false, WindowChange::resized},
        {"another display", {window_event(SDL_WINDOWEVENT_DISPLAY_CHANGED)}, {}, false, WindowChange::resized},
        {"focus of an undocked window", {window_event(SDL_WINDOWEVENT_FOCUS_LOST)}, {}},
        {"focus of a docked window",
         {window_event(SDL_WINDOWEVENT_FOCUS_LOST)},
         {},
         false,
         WindowChange::level,
         nullptr,
         true},
    };
    for (const Case& c : cases) expect_case(c);

    // Focus is tracked in the state only for a docked window. The last call, made with default
    // WindowFacts, loses focus yet leaves `focused` true.
    InputState state;
    WindowFacts docked;
    docked.docked = true;
    (void)translate_window_event(state, window_event(SDL_WINDOWEVENT_FOCUS_LOST), docked);
    EXPECT_FALSE(state.focused);
    (void)translate_window_event(state, window_event(SDL_WINDOWEVENT_FOCUS_GAINED), docked);
    EXPECT_TRUE(state.focused);
    (void)translate_window_event(state, window_event(SDL_WINDOWEVENT_FOCUS_LOST), WindowFacts{});
    EXPECT_TRUE(state.focused);
}

}  // namespace
}  // namespace qz
