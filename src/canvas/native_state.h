#pragma once
// The main thread's canvas state that the canvas natives share: the drawing
// state of every canvas between batches, the per-command timing and the
// batch counters. Made on first use; touched by the main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "canvas/draw_state.h"
#include "canvas/font_system.h"
#include "canvas/text_measure.h"
#include "canvas/text_sprite.h"
#include "canvas/texture_source.h"

namespace qz {

// What a canvas keeps from one batch to the next: its size and its drawing
// state with the save stack. A batch at another size starts afresh.
struct CanvasDrawing {
    uint32_t width = 0;
    uint32_t height = 0;
    DrawState state;
    std::vector<DrawState> saved_states;
};

struct NativeState {
    // The system fonts, loaded with the state; their glyph images stay
    // cached in the font system between texts.
    FontSystem font_system;
    SpriteCache sprite_cache;
    MeasureCache measure_cache;
    std::unordered_map<uint32_t, CanvasDrawing> canvas_drawings;
    // Command name to total milliseconds spent in it.
    std::unordered_map<std::string, double> command_ms;
    uint64_t version_counter = 1;
    double timed_ms = 0;
    uint64_t timed_batches = 0;
    double json_ms = 0;
    uint64_t c2d_batches = 0;
    uint64_t picture_count = 0;
    uint32_t next_image_id = 1'000'000;
    bool gpu_hud_allowed = true;
    // The canvas and image tables as the renderer reads them; none until
    // they exist (every texture id then draws as untextured).
    TextureSource* texture_source = nullptr;

    // Loads the fonts (timed for QZ_TIMING) and reads QZ_NOGPUHUD.
    static std::unique_ptr<NativeState> make();
};

extern thread_local std::unique_ptr<NativeState> NATIVE_STATE;

// The thread's state, made on the first call.
NativeState& native_state();

}  // namespace qz
