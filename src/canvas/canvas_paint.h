#pragma once
// Fill and stroke styles as cairo sources: solid colours and gradients with
// the global alpha in their colours, gradients placed in user space.

#include "canvas/affine_transform.h"
#include "canvas/cairo_handles.h"
#include "canvas/css_color.h"
#include "canvas/draw_state.h"

namespace qz {

// `alpha` clamped to 0..1 times the colour's alpha, clamped again; a result
// that is not finite gives 0.
float paint_alpha(float global_alpha, float color_alpha);

// cairo keeps a solid colour as 16-bit premultiplied components, and
// pixman paints the high byte of each: 10/255 red at alpha 0.098 would
// become 0, not 1, and a translucent fill of a colour over itself would
// drift to another. Colours are premultiplied here in bytes instead, as
// browsers do: the alpha and each channel rounded to a byte, the channels
// times the alpha over 255, rounded. cairo gets the components whose high
// bytes are those, so that a translucent fill of a colour over itself
// leaves it as it is.
CairoPattern solid_pattern(const Color& color, float global_alpha);

// The opacity to hand cairo (cairo_paint_with_alpha) for an alpha: the
// alpha in 0..1 rounded to a byte, as it comes out in pixels.
double cairo_opacity(float alpha);

// The style as a device-space source for a shape drawn under `transform`.
// A gradient that cannot paint (no stops, a linear one whose two points
// coincide, a radial one between two equal circles or with a negative
// radius, a transform that cannot be inverted) paints transparent black,
// which clears the shape under `copy`.
CairoPattern make_paint(const DrawStyle& style, float global_alpha, const AffineTransform& transform);

}  // namespace qz
