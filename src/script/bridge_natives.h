#pragma once
// The natives that the script runtime answers itself: game lines, quit,
// clock, the store, pointer lock and releases.

#include "bridge/bridge_value.h"

namespace qz {

NativeResult log_native(const NativeArgs& args);
NativeResult send_native(const NativeArgs& args);
NativeResult quit_native(const NativeArgs& args);
NativeResult clock_native(const NativeArgs& args);
NativeResult store_load_native(const NativeArgs& args);
NativeResult store_save_native(const NativeArgs& args);
NativeResult pointer_lock_native(const NativeArgs& args);
NativeResult drop_canvas_native(const NativeArgs& args);
NativeResult drop_image_native(const NativeArgs& args);

}  // namespace qz
