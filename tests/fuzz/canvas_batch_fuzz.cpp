// A canvas command batch, as QZN.c2d receives it, run on a small canvas that
// is dropped afterwards so that every input starts from a new canvas.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/bridge_value.h"
#include "canvas/canvas_natives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::array<qz::BridgeValue, 4> call{1.0, 64.0, 48.0, std::string(reinterpret_cast<const char*>(data), size)};
    qz::canvas_c2d_native(qz::NativeArgs(call));
    const std::array<qz::BridgeValue, 1> drop{1.0};
    qz::canvas_drop_native(qz::NativeArgs(drop));
    return 0;
}
