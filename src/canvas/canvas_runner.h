#pragma once
// One canvas batch from the page script: parse it, run it against the
// canvas's drawing state (kept for the next batch) and draw it on the
// canvas's pixels, with a new version stamp and the changed rows marked.

#include <cstdint>
#include <string_view>

namespace qz {

struct CanvasEntry;
struct NativeState;

// Batches after leaving the GPU heads-up display during which a canvas is
// drawn on the CPU.
inline constexpr uint32_t hud_cooldown_batches = 120;

// Width and height are raised to 1 and lowered to 16384. A batch at a size
// other than the canvas's last one starts from the default state on a
// transparent bitmap; an empty or unreadable batch for a canvas of
// unchanged size changes nothing.
void render_canvas(NativeState& native, uint32_t id, uint32_t width, uint32_t height,
                   std::string_view text);

// Draws the pixels of a canvas whose last batch was left to the GPU
// heads-up display; any other canvas, or an unknown id, is left as it is.
void rebuild_canvas(NativeState& native, uint32_t id);

// The canvas, brought up to date and marked as read back; none when no
// canvas has the id.
CanvasEntry* canvas_for_reading(NativeState& native, uint32_t id);

// Forgets the canvas; an unknown id does nothing.
void drop_canvas(NativeState& native, uint32_t id);

}  // namespace qz
