#pragma once
// Recording a batch for the GPU heads-up display: each drawing op becomes
// a cached picture of what it draws (made once, reused while the same op
// draws in the same place) or, for drawImage, a record the GPU draws from
// the source's texture. Also the test of which batches can be recorded,
// and the upkeep of the shared picture cache.

#include <cstdint>
#include <span>
#include <vector>

#include "canvas/canvas_command.h"
#include "canvas/command_fingerprint.h"
#include "canvas/draw_state.h"
#include "canvas/hud_ops.h"

namespace qz {

struct NativeState;

// Bytes of pictures the cache keeps (`NativeState::picture_budget`): past
// them, pictures no deferred canvas shows are dropped after a batch and
// before a recording, and a recording that would pass twice as much is
// given up (the batch is drawn on the CPU).
// Pictures not used in this many batches are dropped, tested every
// `picture_prune_period` batches.
inline constexpr uint64_t picture_max_age = 600;
inline constexpr uint64_t picture_prune_period = 300;

struct HudRecording {
    std::span<const CommandFingerprint> fingerprints;  // this batch's, by drawing op
    std::vector<HudOp> ops;
    uint64_t pictures_made = 0;
    bool over_budget = false;  // the recording was given up
};

// One drawing op of the batch being recorded, in the state it runs in.
struct RecordedOp {
    NativeState& native;
    uint32_t canvas_id;
    uint32_t canvas_width;
    uint32_t canvas_height;
    const DrawState& state;
    const PathBuilder& path;  // the current path in user space
    const CanvasCommand& command;
    uint32_t drawing_index;   // which fingerprint it takes
};

void record_hud_op(HudRecording& recording, const RecordedOp& op);

// Whether a batch can be left to the heads-up display: one clear before any
// drawing and none after, no putImageData, and only source-over
// compositing.
bool batch_is_deferrable(const CanvasCommandBatch& commands);

// Every `picture_prune_period` batches: pictures unused for
// `picture_max_age` batches go, except those a deferred canvas still shows.
void prune_picture_cache(NativeState& native);
// Before a recording: over the byte budget, every picture that no deferred
// canvas shows goes.
void keep_pictures_within_budget(NativeState& native);
// After anything that may take a canvas off the heads-up display or change
// its size (a batch, a redraw on the CPU, a drop): the transparent canvas
// that pictures are drawn on, as large as the canvas it was last used for,
// goes unless that canvas is still deferred at that size.
void drop_unneeded_picture_scratch(NativeState& native, uint32_t canvas_id);

}  // namespace qz
