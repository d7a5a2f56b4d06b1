/*
 * Serves QZN.renderTarget. It checks its arrays and the current renderer, then applies queued
 * geometry and passes the records, header, size and clear colour to the renderer's off-screen
 * render.
 */
#include "script/render_target_native.h"

#include <span>

#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "gfx/scene_arrays.h"
#include "script/native_state.h"

namespace qz {

NativeResult render_target_native(const NativeArgs& args) {
    const std::vector<float>* draws = as_float_list(args[0]);
    const std::vector<float>* head = as_float_list(args[1]);
    Renderer* renderer = CURRENT_RENDERER;
    if (draws == nullptr || head == nullptr || renderer == nullptr || head->size() < frame_header_floats)
        return Undefined{};
    for (const PendingGeometry& geometry : take_pending_geometry_for_target()) renderer->update_geometry(geometry);

    // The first count records, as far as the array holds them.
    const uint64_t count = to_u64(args[2]);
    const uint64_t whole = draws->size() / draw_record_floats;
    // A count within the whole records passes exactly that many. A larger count passes every
    // float, including a trailing partial record: with two and a half records' worth of floats, a
    // count of 5 passes them all, and a count of 2 passes two records.
    const size_t floats = count <= whole ? static_cast<size_t>(count) * draw_record_floats : draws->size();
    const std::span<const float> records(draws->data(), floats);
    const std::array<float, 4> clear{to_f32(args[5]), to_f32(args[6]), to_f32(args[7]), to_f32(args[8])};
    return renderer->render_to_target(records, *head, native_state(), to_u32(args[3]), to_u32(args[4]), clear);
}

}  // namespace qz
