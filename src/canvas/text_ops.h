#pragma once
// Canvas text drawing: fillText and strokeText on the target. They draw
// through `context.raster` (its cairo context has the state's clip in
// force; `composite` applies the composite operation) under
// `context.state` (transform, global alpha, font, alignment, shadow), and
// blur shadow pictures with `box_blur` (shadow_blur.h).

#include <string>

#include "canvas/canvas_command.h"
#include "canvas/draw_context.h"

namespace qz {

void fill_text(DrawContext& context, const FillText& op);
// The colour text draws in: a solid style's, or the colour of a gradient's
// first stop; opaque black when that is no colour.
Color text_color(const DrawStyle& style);
void stroke_text(DrawContext& context, const StrokeText& op);

// How far left of its anchor a line of `width` starts under a textAlign
// value: all of it for "end" and "right", half for "center", else none.
float align_offset(const std::string& align, float width);

}  // namespace qz
