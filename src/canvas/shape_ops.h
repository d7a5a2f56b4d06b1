#pragma once
// Fills, strokes and clears of paths and rectangles, and the offset shadow
// of fills.

#include "canvas/canvas_path.h"
#include "canvas/draw_context.h"

namespace qz {

// The shadow copy when one is due, then the fill.
void fill_with_shadow(DrawContext& context, const DevicePath& path, FillRule rule);
// `user_path` is the same path in user space (for the dash count).
void stroke_with_style(DrawContext& context, const PathBuilder& user_path, const DevicePath& path);

void fill_rect(DrawContext& context, float x, float y, float w, float h);
void stroke_rect(DrawContext& context, float x, float y, float w, float h);
void clear_rect(DrawContext& context, float x, float y, float w, float h);

}  // namespace qz
