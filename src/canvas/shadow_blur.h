#pragma once
// The box blur that softens shadow pictures.

#include <cstdint>

#include "canvas/pixmap.h"

namespace qz {

// One horizontal and one vertical pass of a box of 2 × radius + 1 pixels
// over every channel of the stored (premultiplied) bytes, with the edge
// pixels repeated beyond the edges and the sums divided down (truncated):
// a uniform area keeps its value exactly. A radius of 0 changes nothing.
void box_blur(Pixmap& pixmap, uint32_t radius);

}  // namespace qz
