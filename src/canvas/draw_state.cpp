#include "canvas/draw_state.h"

namespace qz {

DrawState default_draw_state() { return DrawState{}; }

// Every field is a value (texts, lists, the JSON text of a gradient) or an
// immutable shared clip chain, so a plain copy is a deep one.
DrawState clone_draw_state(const DrawState& state) { return state; }

DrawState draw_state_for_replay(const DrawState& state, const AffineTransform& base) {
    DrawState copy = state;
    copy.transform = concat(base, state.transform);
    copy.clip_paths.reset();
    copy.clip_bounds.reset();
    return copy;
}

}  // namespace qz
