#pragma once
// Batches run straight through the executor against one drawing state, as
// a canvas runs them between frames.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/command_executor.h"
#include "canvas/command_parser.h"
#include "canvas/native_state.h"

namespace qz::test {

// A number as a batch's argument.
inline std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

struct Canvas {
    NativeState native;
    DrawState state = default_draw_state();
    std::vector<DrawState> saved;
    Pixmap target = Pixmap::transparent(1, 1);
    uint32_t width = 100;
    uint32_t height = 50;

    ExecutionResult run(std::string_view text, ExecutionMode mode = {}) {
        return execute_commands(native, 1, target, width, height, state, saved, parse_command_batch(text), mode);
    }

    // The fingerprints of a dry run.
    std::vector<CommandFingerprint> prints(std::string_view text) {
        ExecutionMode dry;
        dry.dry_run = true;
        return run(text, dry).fingerprints;
    }
};

}  // namespace qz::test
