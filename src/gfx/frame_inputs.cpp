/*
 * Compares a frame's inputs against copies kept from the last presented frame. The float arrays
 * and the pixel ratio are compared with memcmp, so equal bit patterns match: identical NaNs count
 * as equal, while 0.0 and -0.0 differ. Both comparisons answer false until keep has stored inputs
 * that carried a tables stamp.
 */
#include "gfx/frame_inputs.h"

#include <cstring>

namespace qz {
namespace {

bool same_floats(const std::vector<float>& kept, std::span<const float> now) {
    // The empty case skips memcmp, whose pointers may be null for empty spans and vectors.
    return kept.size() == now.size() && (now.empty() || std::memcmp(kept.data(), now.data(), now.size_bytes()) == 0);
}

void copy_floats(std::vector<float>& kept, std::span<const float> now) { kept.assign(now.begin(), now.end()); }

}  // namespace

bool FrameInputs::same_as_kept(const FrameInputView& inputs) const {
    // The dereference is reached only after same_but_tables has confirmed the stamp is present.
    return same_but_tables(inputs) && *inputs.tables_stamp == tables_stamp_;
}

bool FrameInputs::same_but_tables(const FrameInputView& inputs) const {
    return kept_ && inputs.tables_stamp && inputs.renderer_changes == renderer_changes_ &&
           std::memcmp(&inputs.pixel_ratio, &pixel_ratio_, sizeof pixel_ratio_) == 0 &&
           same_floats(head_, inputs.head) && same_floats(layers_, inputs.layers) &&
           same_floats(lamps_, inputs.lamps) && same_floats(draws_, inputs.draws);
}

void FrameInputs::keep(const FrameInputView& inputs) {
    // Inputs without a tables stamp are not stored, so the next frame always compares unequal.
    kept_ = inputs.tables_stamp.has_value();
    if (!kept_) return;
    copy_floats(head_, inputs.head);
    copy_floats(draws_, inputs.draws);
    copy_floats(layers_, inputs.layers);
    copy_floats(lamps_, inputs.lamps);
    pixel_ratio_ = inputs.pixel_ratio;
    tables_stamp_ = *inputs.tables_stamp;
    renderer_changes_ = inputs.renderer_changes;
}

}  // namespace qz
