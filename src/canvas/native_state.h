#pragma once
// The main thread's canvas state that the canvas natives share: the fonts,
// the canvas and image tables, the text caches, the per-command timing and
// the batch counters. Made on
// first use; touched by the main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "canvas/canvas_table.h"
#include "canvas/font_system.h"
#include "canvas/hud_ops.h"
#include "canvas/table_texture_source.h"
#include "canvas/text_measure.h"
#include "canvas/text_sprite.h"
#include "canvas/texture_source.h"

namespace qz {

// Per canvas and size: the time its batches took.
struct CanvasStats {
    double ms = 0;
    uint64_t batches = 0;
    uint64_t partial = 0;
};
using CanvasStatsKey = std::tuple<uint32_t, uint32_t, uint32_t>;  // id, width, height

struct NativeState {
    NativeState();
    NativeState(const NativeState&) = delete;
    NativeState& operator=(const NativeState&) = delete;

    // The system fonts, loaded with the state; their glyph images stay
    // cached in the font system between texts.
    FontSystem font_system;
    CanvasTable canvas_table;
    ImageTable image_table;
    SpriteCache sprite_cache;
    MeasureCache measure_cache;
    // Command name to total milliseconds spent in it.
    std::unordered_map<std::string, double> command_ms;
    std::map<CanvasStatsKey, CanvasStats> canvas_stats;
    uint64_t version_counter = 1;
    double timed_ms = 0;
    uint64_t timed_batches = 0;
    double json_ms = 0;
    uint64_t c2d_batches = 0;
    // Pictures of the GPU heads-up display path, shared by all canvases,
    // and how many were ever made.
    PictureCache picture_cache;
    uint64_t picture_count = 0;
    size_t picture_budget = size_t{48} << 20;  // bytes of pictures kept
    // A transparent canvas that pictures are drawn on, in the canvas's own
    // coordinates, and the canvas it was last used for.
    Pixmap picture_scratch;
    uint32_t picture_scratch_canvas = 0;
    uint32_t next_image_id = 1'000'000;
    // Switches, read once when the state is made: QZ_NOGPUHUD, QZ_NOPARTIAL,
    // and the diagnostic lines of QZ_DUMP, QZ_DMG and QZ_SPRDBG.
    bool gpu_hud_allowed = true;
    bool partial_allowed = true;
    bool dump_lines = false;
    bool damage_lines = false;
    bool picture_lines = false;
    // What the renderer reads the tables through: the tables themselves,
    // unless a test puts others in their place.
    TableTextureSource table_source{*this};
    TextureSource* texture_source = &table_source;

    // Loads the fonts (timed for QZ_TIMING) and reads the switches.
    static std::unique_ptr<NativeState> make();
};

// The next version stamp (the first is 2): taken by every change of a
// canvas's pixels, and by every image loaded or dropped.
uint64_t next_version_stamp(NativeState& native);

extern thread_local std::unique_ptr<NativeState> NATIVE_STATE;

// The thread's state, made on the first call.
NativeState& native_state();

}  // namespace qz
