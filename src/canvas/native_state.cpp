/*
 * Keeps one NativeState per thread, made on the first native_state() call by make(), which times
 * the construction and reads the environment switches once. It also hands out version stamps from
 * the state's counter.
 */
#include "canvas/native_state.h"

#include <chrono>
#include <cstdio>

#include "base/env.h"

namespace qz {

thread_local std::unique_ptr<NativeState> NATIVE_STATE;

NativeState::NativeState() = default;

std::unique_ptr<NativeState> NativeState::make() {
    // The timing covers constructing the state, fonts included. It is printed to stderr in
    // milliseconds, only when QZ_TIMING is set.
    const auto start = std::chrono::steady_clock::now();
    auto state = std::make_unique<NativeState>();
    if (env_set("QZ_TIMING")) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "запуск: шрифты %.0f мс\n", ms);
    }
    state->gpu_hud_allowed = !env_set("QZ_NOGPUHUD");
    state->partial_allowed = !env_set("QZ_NOPARTIAL");
    state->dump_lines = env_set("QZ_DUMP");
    state->damage_lines = env_set("QZ_DMG");
    state->picture_lines = env_set("QZ_SPRDBG");
    return state;
}

// Pre-increment from a counter that starts at 1, so the first stamp is 2 and stamps only grow.
uint64_t next_version_stamp(NativeState& native) { return ++native.version_counter; }

NativeState& native_state() {
    if (!NATIVE_STATE) NATIVE_STATE = NativeState::make();
    return *NATIVE_STATE;
}

}  // namespace qz
