#pragma once
// Pixels from elsewhere onto the target: drawImage of an image or a canvas,
// and putImageData of RGBA bytes.

#include <cstdint>

#include "canvas/affine_transform.h"
#include "canvas/canvas_command.h"
#include "canvas/draw_context.h"
#include "canvas/pixmap.h"

namespace qz {

struct NativeState;

// The pixels a drawImage of `id` reads: a canvas's, else an image's; none
// when neither has the id or the pixels are empty.
const Pixmap* drawable_source(const NativeState& native, uint32_t id);

// Whether a drawImage can draw anything under `transform`: every value
// finite, a source rectangle with area, a destination of positive size and
// an invertible transform.
bool image_draw_visible(const DrawImage& op, const AffineTransform& transform);

void draw_image(DrawContext& context, const DrawImage& op);
void put_image_data(DrawContext& context, const PutImageData& op);

}  // namespace qz
