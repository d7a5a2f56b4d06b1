#pragma once
// How cairo rasterizes a stroke: coarsely wherever that is safe, and no
// more of it than the clip can show.
//
// cairo's coarse rasterizer (four by four samples a pixel) strokes in a
// third to half the time of its finest coverage. Its edges are not
// Chromium's: on the sloped sides and ends of strokes 40 to 250 pixels
// wide (lines with flat, round and square ends, an arc) they lie up to 85
// to 153 levels (a third to three fifths of a pixel) from Chromium's, 14
// to 56 % of their edge pixels more than 32 levels; a line 0.13 to 0.2
// pixels wide breaks into pieces, or vanishes, as the rows of samples miss
// it, by its slope (and cairo draws no line an eighth of a pixel wide or
// narrower, coarsely or finely: at a quarter pixel's tolerance its pen is
// a point).
// In cairo 1.16 it keeps room for 64 coverage spans per pixel row
// when the box it rasterizes is narrower than 64 pixels, and for exactly
// the box's width otherwise, while a row can need one more: a span starts
// at each pixel whose coverage differs from the one before, and at the
// box's right edge where the row ends covered. Only a row whose coverage
// changes at every pixel of the box, both ends included, needs that one
// more. The box is the outline's extent cut by the clip and the target;
// it is never wider than the outline, so a box with two pixel columns that
// no edge touches can never need it.
//
// A stroke is drawn coarsely when its box cannot be 64 pixels wide (the
// outline cut by the target, or by the boxes of the clip's paths inside
// the frame, which cairo cuts it to; under a clip of several rectangles,
// which cairo intersects the outline with, on a coverage surface of that
// part), when it is a ring around a convex loop (whose rows hold few
// runs), or else with a marker: a short subpath of the same stroke placed
// three columns past the outline, inside the target and the clip, which
// widens the box by those empty columns. (Not under a clip of several
// rectangles: cairo cuts the outline to them before it rasterizes, and a
// marker in one of them moves the cut outline's edges.) The marker changes
// no pixel of the stroke (each pixel's coverage comes from the edges in
// its row up to it, and none of the marker's lie left of the gap); the
// pixels it draws are put back.
//
// cairo rasterizes row by row, each row through every edge that crosses
// it, or that passes left of the box (cut to a stand-in at the box's
// side). The part the clip can show, when far taller than wide, is
// rasterized finely on a coverage surface turned a quarter, whose rows are
// its columns. A stroke with no room for a marker on the target, under the
// clip (an outline across the whole canvas), is drawn with its marker on a
// coverage surface: of the rows the clip and the frame can show (cut
// there, the outline's edges keep their rows' coverage), from a pixel
// before the part the clip can show to the outline's end on the side it
// reaches less far beyond the target, and the gap and the marker past it;
// the coverage takes the clip's in and is painted through whole pixels.
// Under one rectangle that shows a part of it, a stroke of few dashes is
// anti-aliased finely instead where that part costs less than the
// surface, and so is one that reaches far beyond both sides: on a coverage
// surface of that part, which takes the clip's coverage in (cairo cuts an
// outline to a rectangle's edges off whole pixels a 30th of a pixel off).
// A stroke one straight piece of which covers every pixel the clip and
// the frame show (a segment's rectangle, or a dash's, its square caps
// included) is not rasterized: that coverage surface is full.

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
    // The pixels of a coverage surface the stroke (and its marker) is
    // drawn on with `antialias`, in the target's coordinates (the marker
    // can lie beyond the target), instead of on the target. The stroke's
    // part of it takes the clip's coverage in and is painted through.
    std::optional<PixelRect> scratch;
    // The coverage surface holds the scratch's columns as its rows.
    bool transposed = false;
    // Coarse only where cairo cuts the outline to the clip in force: on
    // the target.
    bool under_clip = false;
    // The pixels the stroke can change, where the clip or the coverage
    // surface keeps it to fewer than its outline's.
    std::optional<PixelRect> within;
    // Every pixel `within` lies wholly inside the stroke: full coverage
    // there, nothing rasterized.
    bool covers = false;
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
// given size under the clip: coarsely as it is or cut by the clip,
// coarsely with a marker, on a coverage surface, or finely. Depends on
// nothing else, so that every redraw of a stroke, whole, in part or as a
// picture of the heads-up display, draws it alike. The `frame_paths`
// outermost paths of the clip are rectangles on whole pixels that the
// stroke is drawn without (the pixels outside them put back), so the
// marker may lie outside them; they cut a coverage surface's rows only,
// which leaves its pixels as they are, so a stroke draws alike with or
// without such a frame.
StrokeRaster plan_stroke_raster(const DevicePath& path, const StrokeSettings& stroke, const AffineTransform& transform,
                                const ClipChain& clip, size_t frame_paths, uint32_t width, uint32_t height,
                                bool clip_in_pieces);

}  // namespace qz
