#pragma once
// The diagnostic lines written right after the game's frame: the start-up
// timing of the first frames (QZ_TIMING) and the memory line every 5 s of
// game time (QZ_MEM).

#include <cstdint>
#include <string>

#include "gfx/scene_texture.h"
#include "script/canvas_stats.h"
#include "script/script_runtime.h"

namespace qz {

class Renderer;

// Whether the game time crossed a multiple of 5 s in this frame.
bool memory_line_due(double game_t, double game_dt);

std::string memory_line(double game_t, const HeapStatsMib& heap, const CanvasMemoryStats& canvas,
                        const TextureMemoryStats& textures);

// Both lines when their switches are set and they are due.
void write_game_frame_lines(uint32_t frame_number, double frame_ms, double t, double game_t, double game_dt,
                            const ScriptRuntime& runtime, const Renderer& renderer);

}  // namespace qz
