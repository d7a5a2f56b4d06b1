#pragma once
// What a drawing op works with: the target's raster, the drawing state in
// force (transform, clip, global alpha, composite operation, shadow), the
// run's base transform and the canvas being drawn. Shape, image and text
// ops all take this.

#include <cstdint>

#include "canvas/affine_transform.h"
#include "canvas/canvas_raster.h"
#include "canvas/draw_state.h"

namespace qz {

struct NativeState;

struct DrawContext {
    NativeState& native;
    uint32_t canvas_id;        // the canvas being drawn
    uint32_t canvas_width;     // its size, also when the target is a tile
    uint32_t canvas_height;
    CanvasRaster& raster;      // the target, with the state's clip in force
    const DrawState& state;
    AffineTransform base;      // identity, or a tile's offset
};

}  // namespace qz
