#pragma once
// QZN.renderTarget: a scene written into the shared arrays drawn at once
// into an off-screen image whose pixels go back to the script.

#include "bridge/bridge_value.h"

namespace qz {

// Arguments: draws, header (float lists), draw count, width, height, clear
// red, green, blue, alpha. Answers the image's RGBA bytes, rows top to
// bottom, at the clamped size (each side 1 to 2048); undefined without a
// renderer (during start-up), when the arrays are not float lists, or when
// the header is shorter than 320 floats. Geometry queued so far is applied
// first, so that geometry sent in the same frame is drawn.
NativeResult render_target_native(const NativeArgs& args);

}  // namespace qz
