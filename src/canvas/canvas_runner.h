#pragma once
// One canvas batch from the page script: parse it and run it against the
// canvas's drawing state, which is kept for the next batch.

#include <cstdint>
#include <string_view>

namespace qz {

struct NativeState;

// Width and height are raised to 1 and lowered to 16384. A batch at a size
// other than the canvas's last one starts from the default state; an empty
// or unreadable batch for a canvas of unchanged size changes nothing.
void render_canvas(NativeState& native, uint32_t id, uint32_t width, uint32_t height,
                   std::string_view text);

// Forgets the canvas; an unknown id does nothing.
void drop_canvas(NativeState& native, uint32_t id);

}  // namespace qz
