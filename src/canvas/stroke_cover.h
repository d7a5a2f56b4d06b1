#pragma once
// Whether a stroke covers a box of pixels wholly.
//
// A stroke far wider than the part of the target a clip shows often
// covers all of that part with one of its pieces: a straight segment's
// rectangle, or a dash's on one, its square caps included. Every pixel
// there is then painted wholly, as a filled rectangle paints it, however
// many other pieces the stroke has.

#include "canvas/affine_transform.h"
#include "canvas/canvas_path.h"
#include "canvas/pixel_rect.h"
#include "canvas/stroke_outline.h"

namespace qz {

// Whether one straight piece of the stroke of `path` (a device path, its
// dashes starting afresh at each subpath) under `transform` holds every
// pixel of `box` with a 64th of a device pixel to spare: a segment's
// rectangle (a dash's part of it, for a dashed stroke, up to a subpath's
// first curve), stretched by square caps where the segment or dash ends
// in one. Round caps and joins are never counted.
bool stroke_covers(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform,
                   const PixelRect& box);

}  // namespace qz
