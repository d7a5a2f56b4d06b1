/*
 * Rasterizes a clip chain into an 8-bit coverage mask for one device box: the clip is built on an
 * A8 cairo surface shifted by the box's origin, painted opaque, then copied row by row into a
 * tightly packed buffer.
 */
#include "canvas/clip_mask.h"

#include <cairo.h>

#include <cstring>

#include "canvas/cairo_handles.h"
#include "canvas/canvas_raster.h"

namespace qz {

std::optional<std::vector<uint8_t>> build_clip_mask(const ClipChain& clip, const PixelRect& box) {
    if (!clip || box.x1 <= box.x0 || box.y1 <= box.y0) return std::nullopt;
    const int64_t width = int64_t{box.x1} - box.x0, height = int64_t{box.y1} - box.y0;
    // Boxes over 16384 pixels on a side yield no mask.
    if (width > 16384 || height > 16384) return std::nullopt;
    const auto w = static_cast<int>(width), h = static_cast<int>(height);
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    {
        // The clip made as the canvas makes it, then painted: the coverage
        // that drawing under the clip on the CPU gets, shifted by whole
        // pixels.
        CairoContext context = raster_context(surface.get());
        cairo_translate(context.get(), -box.x0, -box.y0);
        // The bounds passed with the clip reach 16 pixels past each edge of the box.
        const PathBounds keep{box.x0 - 16.0, box.y0 - 16.0, box.x1 + 16.0, box.y1 + 16.0};
        clip_to_chain(context.get(), clip, keep);
        cairo_set_source_rgba(context.get(), 0, 0, 0, 1);
        cairo_paint(context.get());
    }
    cairo_surface_flush(surface.get());
    const uint8_t* rows = cairo_image_surface_get_data(surface.get());
    const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface.get()));
    std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Cairo's stride can exceed the width, so each row is copied on its own to drop the padding.
    for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
        std::memcpy(mask.data() + y * static_cast<size_t>(w), rows + y * stride, static_cast<size_t>(w));
    }
    return mask;
}

}  // namespace qz
