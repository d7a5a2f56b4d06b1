/*
 * Implements the natives the script runtime answers itself: each reads its arguments, hands them
 * to the log, host message, quit, clock, store, pointer-lock or release helpers, and returns
 * undefined or a plain value.
 */
#include "script/bridge_natives.h"

#include "canvas/canvas_natives.h"
#include "script/game_lines.h"
#include "script/native_state.h"
#include "script/store.h"

namespace qz {

NativeResult log_native(const NativeArgs& args) {
    std::string text;
    // Arguments are joined with single spaces; with none, the log line holds only its prefix.
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text.push_back(' ');
        text += to_text(args[i]);
    }
    write_game_log(text);
    return Undefined{};
}

NativeResult send_native(const NativeArgs& args) {
    write_host_message(to_text(args[0]));
    return Undefined{};
}

NativeResult quit_native(const NativeArgs& args) {
    const int32_t code = to_i32(args[0]);
    // Code 0 only sets QUIT_REQUESTED; any other code goes to quit_now, which maps codes outside 1
    // to 255 to 1, so 300 exits with 1.
    if (code == 0) {
        QUIT_REQUESTED = true;
        return Undefined{};
    }
    // No reason, undefined or null, is the empty reason.
    const bool reason_given = args.size() >= 2 && !std::holds_alternative<Undefined>(args[1]);
    quit_now(code, reason_given ? to_text(args[1]) : std::string());
}

NativeResult clock_native(const NativeArgs&) { return clock_ms(); }

NativeResult store_load_native(const NativeArgs&) { return load_store(); }

// The store's success reaches script as the number 1 or 0.
NativeResult store_save_native(const NativeArgs& args) { return save_store(to_text(args[0])) ? 1.0 : 0.0; }

NativeResult pointer_lock_native(const NativeArgs& args) {
    set_pointer_lock_request(truthy(args[0]));
    return Undefined{};
}

NativeResult drop_canvas_native(const NativeArgs& args) {
    canvas_drop_native(args);
    queue_texture_release(to_u32(args[0]));
    return Undefined{};
}

NativeResult drop_image_native(const NativeArgs& args) {
    canvas_drop_image_native(args);
    queue_texture_release(to_u32(args[0]));
    return Undefined{};
}

}  // namespace qz
