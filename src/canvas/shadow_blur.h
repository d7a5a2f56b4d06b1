#pragma once
// The blur of shadow pictures: a box blur applied twice with one radius, so
// the kernel is a tent. Each of a pixel's four bytes is blurred on its own,
// premultiplied values as they are; pixels beyond an edge repeat it.

#include "canvas/pixmap.h"

namespace qz {

// Replaces the pixmap by its blurred self; radius at least 1.
void box_blur(Pixmap& pixmap, int radius);

}  // namespace qz
