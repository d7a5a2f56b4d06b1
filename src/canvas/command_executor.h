#pragma once
// Runs a parsed batch against a canvas's drawing state: state and path ops
// take effect, drawing ops are drawn, skipped by a partial redraw's filter,
// recorded for the GPU heads-up display, or only fingerprinted in a dry
// run.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "canvas/affine_transform.h"
#include "canvas/canvas_command.h"
#include "canvas/command_fingerprint.h"
#include "canvas/draw_state.h"
#include "canvas/pixmap.h"

namespace qz {

struct NativeState;
struct HudRecording;

// A partial redraw's filter: drawing op i is skipped when fingerprint i has a
// box that overlaps none of the `dirty` rectangles.
struct SkipFilter {
    std::span<const CommandFingerprint> fingerprints;
    std::span<const PixelRect> dirty;
};

struct ExecutionMode {
    AffineTransform base;              // `tf` composes with it; a tile's offset
    bool dry_run = false;              // measure only, draw nothing
    const SkipFilter* skip = nullptr;  // drawing run of a partial redraw
    std::span<const PixelRect> limits;  // drawing changes only pixels in these
    HudRecording* hud = nullptr;       // record drawing ops for the GPU path instead
};

struct ExecutionResult {
    std::vector<CommandFingerprint> fingerprints;  // dry run only
    bool starts_with_full_clear = false;           // dry run only
    // Dry run only: the first drawing op sets every pixel to one opaque
    // colour, so the batch, like one that starts with a full clear, draws
    // the same pixels whatever the canvas held.
    bool starts_with_opaque_fill = false;
    // Dry run only: the boxes of ops that sample an image or a text sprite
    // with filtering, whose pixels depend on what else is drawn in the
    // same composite.
    std::vector<PixelRect> filtered_boxes;
    uint32_t drawing_ops_run = 0;
    uint32_t drawing_ops_skipped = 0;
};

// Changes `state` and `saved_states` as the commands do and adds each
// command's time to the per-command timing of `native`.
ExecutionResult execute_commands(NativeState& native, uint32_t canvas_id, Pixmap& target,
                                 uint32_t width, uint32_t height, DrawState& state,
                                 std::vector<DrawState>& saved_states,
                                 const CanvasCommandBatch& commands, const ExecutionMode& mode);

// One drawing op alone on `target` (a picture of the GPU path), in `state`
// with `path` as the current path, changing only the pixels in `limit`;
// the canvas's size is `width` × `height`.
void draw_one_command(NativeState& native, uint32_t canvas_id, uint32_t width, uint32_t height, Pixmap& target,
                      const PixelRect& limit, const DrawState& state, const PathBuilder& path,
                      const CanvasCommand& command);

}  // namespace qz
