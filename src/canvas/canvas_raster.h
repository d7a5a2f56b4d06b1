#pragma once
// The cairo side of drawing one batch on one target pixmap. Drawing ops
// hand it device-space paths and cairo sources; it keeps cairo's clip in
// step with the drawing state's clip, applies composite operations as the
// canvas defines them, keeps geometry inside cairo's coordinate range and
// recovers from cairo's sticky errors, so that one bad op never stops the
// ops after it.
//
// Text drawing builds on the same object: it draws into `context()` after
// `use_clip`, through `composite`.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "canvas/affine_transform.h"
#include "canvas/cairo_handles.h"
#include "canvas/canvas_path.h"
#include "canvas/composite_operation.h"
#include "canvas/draw_state.h"
#include "canvas/pixmap.h"
#include "canvas/stroke_outline.h"
#include "canvas/stroke_raster.h"

namespace qz {

// The cairo operator of a composite operation.
cairo_operator_t cairo_operator_for(CompositeOperation operation);

// Whether a transform maps the plane onto itself (finite, non-zero
// determinant): cairo refuses any other as a matrix.
bool invertible(const AffineTransform& transform);
cairo_matrix_t cairo_matrix_of(const AffineTransform& transform);

// A cairo context on the surface, set up as every canvas drawing is:
// curves flattened to a quarter pixel.
CairoContext raster_context(cairo_surface_t* surface);

// A device path as cairo's current path (added to the context's user
// space). Geometry beyond cairo's coordinate range is first cut to `keep`,
// the box where the drawing can still show.
void append_fitted_path(cairo_t* context, const DevicePath& path, const PathBounds& keep, bool fill);

// Narrows the context's clip by every path of the chain (non-zero,
// anti-aliased) but the `outermost_left_out` outermost ones, each cut to
// `keep` as above; leaves no current path.
void clip_to_chain(cairo_t* context, const ClipChain& clip, const PathBounds& keep, size_t outermost_left_out = 0);

// How far the drawing of an area reaches beyond the rectangle it is for:
// cairo's coarse anti-aliasing (used for strokes) loses coverage within a
// few pixels of the edge of the area drawn where a shape crosses it.
inline constexpr int32_t area_pad = 4;

// `rect` grown by `area_pad` on every side and cut to a target of the size.
PixelRect padded(const PixelRect& rect, uint32_t width, uint32_t height);

// Sets a context up to stroke the path appended to it: the transform (so
// that width, caps and dashes are in user space), the stroke settings (a
// capped dash of length 0 after the first of the list given a length far
// below a pixel, which cairo would drop) and the anti-aliasing.
void set_stroke_style(cairo_t* context, const StrokeSettings& stroke, const AffineTransform& transform,
                      cairo_antialias_t antialias);

// How clips at whole pixels cut a drawing: exactly, whatever they are
// (rectangles sampled at pixel centres or lying on whole pixels, in one
// colour or with whole texels); exactly where one rectangle cuts it
// (anti-aliased axis-aligned edges in one colour: cairo covers each pixel
// alike wherever one rectangle cuts them, but composites them through a
// mask under several); or otherwise (sloped and curved edges, gradients,
// filtered pictures), when the cut changes pixels near and far from it.
enum class Cut : uint8_t { exactly, exactly_by_one_rectangle, inexactly };

class CanvasRaster {
public:
    // Draws on the pixmap's bytes in place (premultiplied BGRA); with
    // limits, only inside those rectangles of it.
    explicit CanvasRaster(Pixmap& target, std::span<const PixelRect> limits = {});
    ~CanvasRaster();
    CanvasRaster(const CanvasRaster&) = delete;
    CanvasRaster& operator=(const CanvasRaster&) = delete;

    Pixmap& pixmap() { return target_; }
    // Where drawing may change pixels: the limits, or the whole target.
    std::span<const PixelRect> limits() const { return limits_; }
    // Identity matrix, no path; the clip of the last `use_clip`.
    cairo_t* context() { return context_.get(); }

    // Makes cairo's clip the state's clip (only when it changed).
    void use_clip(const DrawState& state);

    // Before the pixmap's bytes are read or written directly, and after
    // they were written.
    void flush();
    void mark_dirty();

    // Draws a shape with a composite operation. `source` sets the cairo
    // source (device space: the context's user space when it runs);
    // `shape` paints the shape's coverage with that source at the opacity
    // it is given (fill, stroke, or clip and paint), at device coordinates;
    // `source_alpha` is the source's own opacity (an image's global alpha). `bounds` is the device box
    // the shape can touch. Operations that cairo applies outside the shape
    // (source-in, source-out, destination-in) are made to act only where
    // the shape is. `cut` and `shaped_by_clip` as for `draw_in`.
    void composite(CompositeOperation operation, const PathBounds& bounds,
                   const std::function<void(cairo_t*)>& source, const std::function<void(cairo_t*, double)>& shape,
                   double source_alpha, Cut cut, bool shaped_by_clip = false);

    // Runs `draw`, which draws within `bounds` under cairo's clip, so that
    // the pixels it gives inside the limits are the ones it gives on a
    // target without limits. A clip at whole pixels that cuts through a
    // drawing changes its pixels by a few levels: cairo cuts the shape's
    // polygon at the clip and rasterizes the rows that a cut crosses
    // another way, and places gradients and transformed images by the area
    // it composites. Unless `cut` is `exactly` under such a clip, the
    // drawing is therefore drawn whole, clipped only beyond `bounds`, and
    // the pixels it changed outside the limits are put back. A frame (see
    // `frame_`) that cuts a drawing is left out the same way, with or
    // without limits, and the pixels outside it are put back too, unless
    // the clips inside it are on whole pixels and one rectangle cuts the
    // drawing exactly.
    //
    // `shaped_by_clip`: cairo intersects the drawing's outline with the
    // rectangles of the clip around it before rasterizing (strokes, whose
    // outline overlaps itself), so that a clip of several rectangles that
    // a smaller area holds only one of, or another part of, gives other
    // coverage. Such a drawing under a canvas clip is always drawn under
    // the clip cut to its own area, with limits or without.
    void draw_in(const PathBounds& bounds, Cut cut, const std::function<void()>& draw, bool shaped_by_clip = false);

    // A device path as cairo's current path, cut to a box around the target
    // first when it reaches beyond cairo's coordinate range. `margin` is how
    // far outside the target the drawing can still show (half a stroke).
    void append_path(cairo_t* context, const DevicePath& path, double margin, bool fill) const;

    // The common shapes, for use inside `composite`'s shape.
    void fill_shape(cairo_t* context, const DevicePath& path, FillRule rule, bool antialias) const;
    // How a stroke is rasterized under the clip in force (see
    // stroke_raster.h); its marker's box is part of what the stroke's
    // drawing covers while it is drawn.
    StrokeRaster stroke_raster(const DevicePath& path, const StrokeSettings& stroke,
                               const AffineTransform& transform) const;
    void stroke_shape(cairo_t* context, const DevicePath& path, const StrokeSettings& stroke,
                      const AffineTransform& transform, const StrokeRaster& raster);

    // After each op: a context that cairo put in an error state is made
    // anew, so the next op draws.
    void recover();

private:
    // The box around the target that paths reaching `margin` beyond it
    // are cut to.
    PathBounds keep_box(double margin) const;
    // A stroke drawn with its marker on the coverage surface `raster`
    // names, and painted through it.
    void stroke_through_scratch(cairo_t* context, const DevicePath& path, const StrokeSettings& stroke,
                                const AffineTransform& transform, const StrokeRaster& raster) const;
    // Brings the clip's flags up to date with one more path inside it.
    void take_in_clip(const DevicePath& path);
    void composite_outside_shape(cairo_operator_t op, const PathBounds& bounds,
                                 const std::function<void(cairo_t*)>& source,
                                 const std::function<void(cairo_t*, double)>& shape, double source_alpha);

    Pixmap& target_;
    std::vector<PixelRect> limits_;
    bool limited_ = false;
    CairoSurface surface_;
    CairoContext context_;
    ClipChain applied_clip_;
    bool clip_applied_ = false;
    // Every path of the applied clip is axis-aligned on whole pixels, so
    // that the limits cut it exactly.
    bool clip_on_whole_pixels_ = true;
    // Some path of the applied clip may be kept by cairo as several
    // rectangles.
    bool clip_in_pieces_ = false;
    // The frame: where the outermost paths of the applied clip that are
    // rectangles on whole pixels meet (a page repainted inside a rectangle
    // clips to one around its own clips), how many they are, and what the
    // paths inside them are: whether all are axis-aligned on whole pixels,
    // and the box where they meet. A drawing comes out the same under any
    // frame that holds it, whatever else the frame holds.
    std::optional<PixelRect> frame_;
    size_t frame_paths_ = 0;
    bool inner_on_whole_pixels_ = true;
    std::optional<PathBounds> inner_bounds_;
};

}  // namespace qz
