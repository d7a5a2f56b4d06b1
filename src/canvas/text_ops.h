#pragma once
// Canvas text drawing: fillText and strokeText on the target.

#include "canvas/canvas_command.h"
#include "canvas/draw_context.h"

namespace qz {

void fill_text(DrawContext& context, const FillText& op);
void stroke_text(DrawContext& context, const StrokeText& op);

}  // namespace qz
