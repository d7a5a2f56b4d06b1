#include "canvas/native_state.h"

#include "base/env.h"

namespace qz {

thread_local std::unique_ptr<NativeState> NATIVE_STATE;

NativeState::NativeState() = default;

std::unique_ptr<NativeState> NativeState::make() {
    auto state = std::make_unique<NativeState>();
    state->gpu_hud_allowed = !env_set("QZ_NOGPUHUD");
    return state;
}

uint64_t next_version_stamp(NativeState& native) { return ++native.version_counter; }

NativeState& native_state() {
    if (!NATIVE_STATE) NATIVE_STATE = NativeState::make();
    return *NATIVE_STATE;
}

}  // namespace qz
