#pragma once
// Fills, strokes and clears of paths and rectangles, and the offset shadow
// of fills.

#include <cstdint>
#include <optional>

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

// The device pixels a clear makes transparent, rounded to whole pixels and
// not cut to any target, when it is unskewed and unclipped; none
// otherwise (such a clear is filled as a shape).
struct ClearedArea {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::optional<ClearedArea> cleared_area(const DrawState& state, float x, float y, float w, float h);

// Whether a fillRect sets every pixel of a width × height canvas to one
// opaque colour, whatever was there: an opaque solid fill style at full
// global alpha, drawn source-over or copy, without a shadow or a clip,
// under an unskewed transform that maps the rectangle over the whole
// canvas.
bool fill_sets_every_pixel(const DrawState& state, float x, float y, float w, float h, uint32_t width,
                           uint32_t height);

}  // namespace qz
