#pragma once
// A clip as a coverage mask of one device box, for drawing outside cairo's
// own clip (pictures of the GPU heads-up display).

#include <cstdint>
#include <optional>
#include <vector>

#include "canvas/draw_state.h"

namespace qz {

// (x1 − x0) × (y1 − y0) bytes, rows top to bottom, 255 inside: the
// coverage of the box under the clip exactly as the CPU raster gives it
// (every clip path, non-zero and anti-aliased, intersected by cairo with
// the canvas's flattening). None for an empty box or no clip.
std::optional<std::vector<uint8_t>> build_clip_mask(const ClipChain& clip, const PixelRect& box);

}  // namespace qz
