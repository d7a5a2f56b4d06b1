#pragma once
// What changed between two batches of a canvas that both begin with a full
// clear: the fingerprints compared give either a few device rectangles to
// redraw or the verdict that the whole canvas must be redrawn.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "canvas/command_fingerprint.h"

namespace qz {

// At most this many rectangles come out of one comparison.
inline constexpr size_t max_damage_rects = 8;
// More changed boxes than this are not merged: the canvas is redrawn whole.
inline constexpr size_t max_damage_boxes = 256;

struct Damage {
    bool full_redraw = false;
    // Non-empty, inside the canvas; empty when nothing changed, or when a
    // changed op's extent is unknown (then a full redraw).
    std::vector<PixelRect> rects;
    std::optional<PixelRect> bounds;  // of all the rectangles
};

Damage damage_rectangles(std::span<const CommandFingerprint> old_prints,
                         std::span<const CommandFingerprint> new_prints, uint32_t width, uint32_t height);

// "[x0, y0, x1, y1]".
std::string rect_text(const PixelRect& rect);

// The two QZ_DMG lines (each ending in a line end) comparing two batches.
std::string damage_lines(uint32_t canvas_id, std::span<const CommandFingerprint> old_prints,
                         std::span<const CommandFingerprint> new_prints, uint32_t width, uint32_t height);

}  // namespace qz
