#pragma once
// The canvases of the page as the native side keeps them: pixels with a
// version stamp and the rows changed since the renderer last copied them,
// the drawing state between batches, and the flags that steer how batches
// are drawn.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "canvas/canvas_command.h"
#include "canvas/command_fingerprint.h"
#include "canvas/draw_state.h"
#include "canvas/hud_ops.h"
#include "canvas/pixmap.h"
#include "canvas/texture_source.h"

namespace qz {

// What is needed to draw a deferred batch later.
struct ReplayRecord {
    DrawState start_state;
    std::vector<DrawState> start_stack;
    CanvasCommandBatch commands;
    // The other canvases and images it draws, once each: before one of
    // them changes, the batch is drawn as it stands.
    std::vector<uint32_t> sources;
};

struct CanvasEntry {
    Pixmap pixels;
    DrawState state;                            // after the last batch
    std::vector<DrawState> saved_states;        // the save stack after it
    std::vector<CommandFingerprint> fingerprints;
    std::optional<std::vector<HudOp>> hud_ops;  // present while deferred
    std::optional<ReplayRecord> replay;         // present with hud_ops
    uint64_t version = 0;                       // 0 until first drawn
    std::optional<PixelRect> dirty;             // changed since last taken
    // The version a reader must already hold for `dirty` to cover all it
    // lacks: the version at which `dirty` was last taken. A reader holding
    // another one copies the whole canvas.
    uint64_t dirty_since = 0;
    uint32_t hud_cooldown = 0;
    // Deferred batches in a row that drew mostly new pictures.
    uint8_t hud_churn = 0;
    // The last batch began by setting every pixel: a full clear, or an
    // opaque fill of the whole canvas.
    bool starts_clear = false;
    bool read_back = false;
    uint8_t layer_age = 0;
};

using CanvasTable = std::unordered_map<uint32_t, CanvasEntry>;

// Decoded images by id (from 1,000,000), immutable once stored.
using ImageTable = std::unordered_map<uint32_t, Pixmap>;

// A new entry: a transparent bitmap and the default state.
CanvasEntry make_canvas_entry(uint32_t width, uint32_t height);

// `dirty` grown by `rect`.
void add_dirty(CanvasEntry& entry, const PixelRect& rect);

// Rows for a reader that holds `held_version` (none: nothing yet):
// `dirty`'s rows (and columns) when it took the last one, else every row.
// None when there is nothing to copy.
std::optional<DirtyRows> rows_to_copy(const CanvasEntry& entry, std::optional<uint64_t> held_version);

// The reader has copied the rows: `dirty` is taken.
void take_dirty(CanvasEntry& entry);

}  // namespace qz
