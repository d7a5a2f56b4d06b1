#pragma once
// Per drawing command: a hash of what it would draw and the box of device
// pixels it can touch.

#include <cstdint>

#include "canvas/draw_state.h"

namespace qz {

struct CommandFingerprint {
    uint64_t hash = 0;
    uint32_t box_tag = 0;  // 1 when `box` is known
    PixelRect box;
    bool operator==(const CommandFingerprint&) const = default;
};

}  // namespace qz
