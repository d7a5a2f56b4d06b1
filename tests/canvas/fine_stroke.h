#pragma once
// A stroke as cairo's fine rasterizer covers it, alone on an A8 surface:
// the reference that strokes drawn another way are measured against.

#include <cstdint>
#include <vector>

#include "canvas/cairo_handles.h"
#include "canvas/canvas_raster.h"

namespace qz::test {

// Coverage bytes, width × height, rows top to bottom.
inline std::vector<uint8_t> fine_stroke_coverage(const DevicePath& path, const StrokeSettings& stroke,
                                                 const AffineTransform& t, uint32_t width, uint32_t height) {
    const PathBounds anywhere{-1e4, -1e4, 1e4, 1e4};
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width), static_cast<int>(height)));
    CairoContext context = raster_context(surface.get());
    append_fitted_path(context.get(), path, anywhere, false);
    set_stroke_style(context.get(), stroke, t, CAIRO_ANTIALIAS_DEFAULT);
    cairo_stroke(context.get());
    cairo_surface_flush(surface.get());
    const uint8_t* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) pixels.insert(pixels.end(), data + y * stride, data + y * stride + width);
    return pixels;
}

}  // namespace qz::test
