#pragma once
// The main thread's thread-local slots that the natives share, and the
// frame-side functions that drain them. Every slot is touched by the main
// thread only.

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/pending_geometry.h"

namespace qz {

class Renderer;
class ScriptRuntime;

enum class PointerLockRequest : uint8_t { unlock = 0, lock = 1, none = 2 };

// Slots, each created on the thread's first access with its initial value.
extern thread_local Renderer* CURRENT_RENDERER;
extern thread_local PointerLockRequest POINTER_LOCK_REQUEST;
extern thread_local bool QUIT_REQUESTED;
extern thread_local std::vector<PendingGeometry> PENDING_GEOMETRY;
extern thread_local std::vector<uint32_t> RELEASED_TEXTURES;

void set_pointer_lock_request(bool lock);
void queue_geometry(PendingGeometry geometry);
void queue_geometry_drop(uint32_t id);
void queue_texture_release(uint32_t id);

// Answer the whole queue and leave it empty.
std::vector<PendingGeometry> take_pending_geometry();
std::vector<PendingGeometry> take_pending_geometry_for_target();
std::vector<uint32_t> take_released_textures();

// The frame's render call: QZN.draws read in place, limited to the draw
// count, with the shell's copies of the header, layers and lamps. Answers
// whether a frame was presented.
bool render_current_frame(Renderer& renderer, const ScriptRuntime& runtime, uint32_t draw_count,
                          std::span<const float> head, std::span<const float> layers, std::span<const float> lamps,
                          float pixel_ratio);

}  // namespace qz
