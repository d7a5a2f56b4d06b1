#pragma once
// Pixels from elsewhere onto the target: drawImage of an image or a canvas,
// and putImageData of RGBA bytes.

#include "canvas/canvas_command.h"
#include "canvas/draw_context.h"

namespace qz {

void draw_image(DrawContext& context, const DrawImage& op);
void put_image_data(DrawContext& context, const PutImageData& op);

}  // namespace qz
