#pragma once
// How cairo rasterizes a stroke: coarsely wherever that is safe.
//
// cairo's coarse rasterizer (four by four samples a pixel) strokes in a
// third to half the time of its finest coverage, with edges a few levels
// apart. In cairo 1.16 it keeps room for 64 coverage spans per pixel row
// when the box it rasterizes is narrower than 64 pixels, and for exactly
// the box's width otherwise, while a row can need one more: a span starts
// at each pixel whose coverage differs from the one before, and at the
// box's right edge where the row ends covered. Only a row whose coverage
// changes at every pixel of the box, both ends included, needs that one
// more. The box is the outline's extent cut by the clip and the target;
// it is never wider than the outline, so a box with two pixel columns that
// no edge touches can never need it.
//
// A stroke is drawn coarsely when its box cannot be 64 pixels wide, when
// it is a ring around a convex loop (whose rows hold few runs), or else
// with a marker: a short subpath of the same stroke placed three columns
// past the outline, inside the target and the clip, which widens the box
// by those empty columns. (Not under a clip of several rectangles: cairo
// cuts the outline to them before it rasterizes, and a marker in one of
// them moves the cut outline's edges.) The marker changes no pixel of the stroke (each
// pixel's coverage comes from the edges in its row up to it, and none of
// the marker's lie left of the gap); the pixels it draws are put back. A
// stroke with no room for a marker on the target, under the clip (an
// outline across the whole canvas), is drawn with its marker on a coverage
// surface that holds the part of the target it reaches and the outline's
// part beyond one side of the target, and painted through that coverage.
// One that reaches far beyond both sides is anti-aliased finely.

#include <cairo.h>

#include <cstdint>
#include <optional>

#include "canvas/affine_transform.h"
#include "canvas/canvas_path.h"
#include "canvas/draw_state.h"
#include "canvas/pixel_rect.h"
#include "canvas/stroke_outline.h"

namespace qz {

// A marker: the device segment stroked with the stroke, and the pixels it
// can touch, all inside the target.
struct StrokeMarker {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    PixelRect box;
};

struct StrokeRaster {
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    std::optional<StrokeMarker> marker;  // only with CAIRO_ANTIALIAS_FAST
    // With a marker: the pixels of a coverage surface the stroke and its
    // marker are drawn on, in the target's coordinates (the marker can lie
    // beyond the target), instead of on the target. The stroke's part of it
    // is then painted through under the clip in force.
    std::optional<PixelRect> scratch;
    // Coarse only where cairo cuts the outline to the clip in force (on
    // the target).
    bool under_clip = false;
    // The pixels the stroke can change, where the clip or the coverage
    // surface keeps it to fewer than its outline's.
    std::optional<PixelRect> within;
    // The coverage surface holds the scratch's columns as its rows.
    bool transposed = false;
};

// The anti-aliasing of a stroke drawn as it is: coarse when its outline
// cannot be 64 pixels wide, or when it is a ring around a convex loop and
// `clip_in_pieces` is false (no clip of several rectangles cuts it into
// more runs). A ring gives a row of pixels at most three runs of coverage,
// also when one rectangle cuts it: at most 24 pixels where coverage
// changes (the two ends of a run on each of the four sample lines), so at
// most 50 spans, whatever its width.
cairo_antialias_t stroke_antialias(const DevicePath& path, const StrokeSettings& stroke,
                                   const AffineTransform& transform, bool clip_in_pieces);

// How to draw the stroke of `path` (a device path) on a target of the
// given size under the clip: coarsely as it is, coarsely with a marker, or
// finely. Depends on nothing else, so that every redraw of a stroke, whole,
// in part or as a picture of the heads-up display, draws it alike. The
// `frame_paths` outermost paths of the clip are rectangles on whole pixels
// that the stroke is drawn without (the pixels outside them put back), so
// the marker may lie outside them, and a stroke draws alike with or
// without such a frame.
StrokeRaster plan_stroke_raster(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform,
                                const ClipChain& clip, size_t frame_paths, uint32_t width, uint32_t height,
                                bool clip_in_pieces);

}  // namespace qz
