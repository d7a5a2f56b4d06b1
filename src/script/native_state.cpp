/*
 * Defines the main thread's slots that the natives write and the frame side drains. Each take
 * function hands over its whole vector and leaves an empty one behind, so each queued entry is
 * drained at most once.
 */
#include "script/native_state.h"

#include <algorithm>
#include <utility>

#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "gfx/scene_arrays.h"
#include "script/script_runtime.h"

namespace qz {

thread_local Renderer* CURRENT_RENDERER = nullptr;
thread_local PointerLockRequest POINTER_LOCK_REQUEST = PointerLockRequest::none;
thread_local bool QUIT_REQUESTED = false;
thread_local std::vector<PendingGeometry> PENDING_GEOMETRY;
thread_local std::vector<uint32_t> RELEASED_TEXTURES;

void set_pointer_lock_request(bool lock) {
    POINTER_LOCK_REQUEST = lock ? PointerLockRequest::lock : PointerLockRequest::unlock;
}

void queue_geometry(PendingGeometry geometry) { PENDING_GEOMETRY.push_back(std::move(geometry)); }

// A drop shares the upload queue as an entry with no vertices or indices, so uploads and drops
// keep their relative order.
void queue_geometry_drop(uint32_t id) { PENDING_GEOMETRY.push_back(PendingGeometry{id, {}, {}}); }

void queue_texture_release(uint32_t id) { RELEASED_TEXTURES.push_back(id); }

std::vector<PendingGeometry> take_pending_geometry() { return std::exchange(PENDING_GEOMETRY, {}); }

std::vector<PendingGeometry> take_pending_geometry_for_target() { return take_pending_geometry(); }

std::vector<uint32_t> take_released_textures() { return std::exchange(RELEASED_TEXTURES, {}); }

bool render_current_frame(Renderer& renderer, const ScriptRuntime& runtime, uint32_t draw_count,
                          std::span<const float> head, std::span<const float> layers, std::span<const float> lamps,
                          float pixel_ratio) {
    // A larger count from the script reads no more than max_draw_records records.
    const size_t records = std::min<size_t>(draw_count, max_draw_records);
    return renderer.render_frame(head, runtime.draws_view().first(records * draw_record_floats), layers, lamps,
                                 native_state(), pixel_ratio);
}

}  // namespace qz
