#include "canvas/clip_mask.h"

#include <cairo.h>

#include "canvas/cairo_handles.h"
#include "canvas/canvas_raster.h"

namespace qz {

std::optional<std::vector<uint8_t>> build_clip_mask(const ClipChain& clip, const PixelRect& box) {
    if (!clip || box.x1 <= box.x0 || box.y1 <= box.y0) return std::nullopt;
    const int64_t width = int64_t{box.x1} - box.x0, height = int64_t{box.y1} - box.y0;
    if (width > 16384 || height > 16384) return std::nullopt;
    const auto w = static_cast<int>(width), h = static_cast<int>(height);
    // All inside at first: 255 × b / 255 is b, so the first path's mask is
    // taken as it is.
    std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 255);
    for (const ClipPath* path = clip.get(); path != nullptr; path = path->outer.get()) {
        CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
        {
            CairoContext context(cairo_create(surface.get()));
            cairo_translate(context.get(), -box.x0, -box.y0);
            cairo_set_source_rgba(context.get(), 0, 0, 0, 1);
            const PathBounds keep{box.x0 - 16.0, box.y0 - 16.0, box.x1 + 16.0, box.y1 + 16.0};
            append_fitted_path(context.get(), path->path, keep, true);
            cairo_set_fill_rule(context.get(), CAIRO_FILL_RULE_WINDING);
            cairo_fill(context.get());
        }
        cairo_surface_flush(surface.get());
        const uint8_t* rows = cairo_image_surface_get_data(surface.get());
        const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface.get()));
        for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
                uint8_t& byte = mask[y * static_cast<size_t>(w) + x];
                byte = static_cast<uint8_t>(unsigned{byte} * rows[y * stride + x] / 255);
            }
        }
    }
    return mask;
}

}  // namespace qz
