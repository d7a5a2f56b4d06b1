#pragma once
// Owning handles of cairo objects.

#include <cairo.h>

#include <memory>

#include "canvas/pixmap.h"

namespace qz {

struct CairoContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoPatternRelease {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};

using CairoContext = std::unique_ptr<cairo_t, CairoContextRelease>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoPatternRelease>;

// A surface over a pixmap's bytes, drawn on in place; finish it before the
// pixmap changes size or goes away.
inline CairoSurface pixmap_surface(Pixmap& pixmap) {
    return CairoSurface(cairo_image_surface_create_for_data(
        pixmap.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(pixmap.width),
        static_cast<int>(pixmap.height), static_cast<int>(pixmap.width * 4)));
}

// The same over a pixmap that is only read (a source pattern).
inline CairoSurface read_only_surface(const Pixmap& pixmap) {
    return pixmap_surface(const_cast<Pixmap&>(pixmap));
}

}  // namespace qz
