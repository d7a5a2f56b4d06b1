/*
 * Tracks the pixels changed since a reader last copied a canvas: add_dirty grows one rectangle as
 * batches draw, rows_to_copy picks what a reader needs, and take_dirty, after the copy, empties it
 * and records the version that reader then holds.
 */
#include "canvas/canvas_table.h"

#include <algorithm>

namespace qz {

CanvasEntry make_canvas_entry(uint32_t width, uint32_t height) {
    CanvasEntry entry;
    entry.pixels = Pixmap::transparent(width, height);
    entry.state = default_draw_state();
    return entry;
}

void add_dirty(CanvasEntry& entry, const PixelRect& rect) {
    entry.dirty = entry.dirty ? united(*entry.dirty, rect) : rect;
}

std::optional<DirtyRows> rows_to_copy(const CanvasEntry& entry, std::optional<uint64_t> held_version) {
    const auto width = static_cast<int32_t>(entry.pixels.width);
    const auto height = static_cast<int32_t>(entry.pixels.height);
    // A reader at any other version, or holding none, copies the whole canvas, as it does when no
    // rectangle is marked.
    if (!held_version || *held_version != entry.dirty_since || !entry.dirty) return DirtyRows{0, height, 0, width};
    const int32_t y0 = std::clamp(entry.dirty->y0, 0, height);
    const int32_t y1 = std::clamp(entry.dirty->y1, 0, height);
    const int32_t x0 = std::clamp(entry.dirty->x0, 0, width);
    const int32_t x1 = std::clamp(entry.dirty->x1, 0, width);
    // A rectangle clamped to no rows leaves nothing to copy.
    if (y0 >= y1) return std::nullopt;
    return DirtyRows{y0, y1, x0, x1};
}

void take_dirty(CanvasEntry& entry) {
    entry.dirty.reset();
    entry.dirty_since = entry.version;
}

}  // namespace qz
