/*
 * Puts pixels from outside the drawing ops onto a canvas's raster. draw_image finds the source (a
 * snapshot of the target itself, another canvas or an image) and maps the destination rectangle to
 * device space. It builds a cairo pattern whose matrix takes device pixels to source pixels, then
 * composites it clipped to that rectangle under the state's alpha and operator. put_image_data
 * ignores the transform apart from the base translation. It writes premultiplied bytes straight
 * into the pixmap, only inside the raster's limit rectangles.
 */
#include "canvas/image_ops.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "canvas/cairo_handles.h"
#include "canvas/canvas_paint.h"
#include "canvas/native_state.h"

namespace qz {
namespace {

bool finite_all(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

// The canvas table is searched first, so an id found in both tables gives the canvas.
const Pixmap* drawable_source(const NativeState& native, uint32_t id) {
    const Pixmap* source = nullptr;
    if (auto canvas = native.canvas_table.find(id); canvas != native.canvas_table.end()) {
        source = &canvas->second.pixels;
    } else if (auto image = native.image_table.find(id); image != native.image_table.end()) {
        source = &image->second;
    }
    if (source == nullptr || source->width == 0 || source->height == 0) return nullptr;
    return source;
}

bool image_draw_visible(const DrawImage& op, const AffineTransform& transform) {
    if (op.sw == 0 || op.sh == 0) return false;
    if (!finite_all({op.sx, op.sy, op.sw, op.sh, op.dx, op.dy, op.dw, op.dh})) return false;
    // A rectangle without area draws nothing (and cairo cannot invert the
    // pattern's scale).
    if (!(op.dw > 0) || !(op.dh > 0)) return false;
    return invertible(transform);
}

void draw_image(DrawContext& context, const DrawImage& op) {
    const DrawState& state = context.state;
    if (!image_draw_visible(op, state.transform)) return;

    // The source: the target itself as it stands, another canvas, or an
    // image.
    std::optional<Pixmap> snapshot;
    const Pixmap* source = nullptr;
    // A canvas drawn onto itself: pending drawing is flushed, then the pixels are copied, so the
    // composite never reads pixels it is writing.
    if (op.source == context.canvas_id) {
        context.raster.flush();
        snapshot = context.raster.pixmap();
        source = &*snapshot;
    } else {
        source = drawable_source(context.native, op.source);
    }
    if (source == nullptr || source->width == 0 || source->height == 0) return;

    PathBuilder builder;
    append_rect(builder, op.dx, op.dy, op.dw, op.dh);
    std::optional<DevicePath> path = map_path(builder, state.transform);
    if (!path) return;

    // Device space to source pixels: back through the transform, then the
    // destination rectangle onto the source rectangle.
    cairo_matrix_t to_source;
    // For example, sw 100 and dw 50 give scale 2. With sx 10 and dx 20, the offset is 10 − 40 =
    // −30, so destination x 20 reads source x 10 and destination x 70 reads source x 110.
    const double scale_x = double{op.sw} / op.dw, scale_y = double{op.sh} / op.dh;
    cairo_matrix_init(&to_source, scale_x, 0, 0, scale_y, op.sx - op.dx * scale_x, op.sy - op.dy * scale_y);
    cairo_matrix_t from_device = cairo_matrix_of(state.transform);
    if (cairo_matrix_invert(&from_device) != CAIRO_STATUS_SUCCESS) return;
    cairo_matrix_t matrix;
    // First device to user space through the inverted transform, then user space to source pixels.
    cairo_matrix_multiply(&matrix, &from_device, &to_source);

    CairoSurface surface = read_only_surface(*source);
    CairoPattern pattern(cairo_pattern_create_for_surface(surface.get()));
    // Pad repeats the edge pixels outward, so bilinear samples at the rectangle's border do not
    // blend with transparent pixels beyond the source.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern.get(), state.image_smoothing ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return;

    const float alpha = paint_alpha(state.global_alpha, 1.0f);
    // Texels copied to whole pixels fill the rectangle alike wherever a
    // clip cuts it; scaled ones are sampled from where cairo's composite
    // begins.
    const auto whole = [](double v) { return v == std::floor(v); };
    // True when each device pixel takes exactly one source pixel: unit scale, no shear and a
    // whole-pixel offset.
    const bool copied = matrix.xx == 1 && matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0 && whole(matrix.x0) &&
                        whole(matrix.y0);
    CanvasRaster& raster = context.raster;
    raster.composite(
        state.composite_operation, path->bounds, [&](cairo_t* cr) { cairo_set_source(cr, pattern.get()); },
        [&](cairo_t* cr, double opacity) {
            cairo_new_path(cr);
            raster.append_path(cr, *path, 2, true);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, opacity);
        },
        cairo_opacity(alpha), copied && axis_aligned(*path) ? Cut::exactly : Cut::inexactly);
    // The pattern goes first, then the surface over the source pixels is finished, so cairo is
    // done with those pixels before the snapshot or table entry can change.
    pattern.reset();
    cairo_surface_finish(surface.get());
}

void put_image_data(DrawContext& context, const PutImageData& op) {
    if (op.w < 1 || op.h < 1) return;
    Pixmap& target = context.raster.pixmap();
    // Only the base translation, rounded to whole pixels, moves the data. The current transform,
    // global alpha and compositing do not apply, and pixels are replaced, not blended.
    const int64_t origin_x = int64_t{op.x} + static_cast<int64_t>(std::lround(context.base.tx));
    const int64_t origin_y = int64_t{op.y} + static_cast<int64_t>(std::lround(context.base.ty));
    const auto data_pixels = static_cast<int64_t>(op.bytes.size() / 4);
    const int64_t w = op.w;
    // Only rows the data reaches, and of them only columns on the target.
    const int64_t rows = std::min<int64_t>(op.h, (data_pixels + w - 1) / w);
    // Drawing queued before this call reaches the pixmap first, so it cannot later cover these
    // writes.
    context.raster.flush();
    for (const PixelRect& limit : context.raster.limits()) {
        const int64_t first_column = std::max<int64_t>(0, int64_t{limit.x0} - origin_x);
        const int64_t end_column = std::min<int64_t>(w, int64_t{limit.x1} - origin_x);
        if (first_column >= end_column) continue;
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t ty = origin_y + r;
            if (ty < limit.y0 || ty >= limit.y1) continue;
            const int64_t row_start = r * w;
            // The last row stops where the data ends.
            const int64_t columns = std::min(end_column, data_pixels - row_start);
            uint8_t* out = target.pixels.data() + (static_cast<size_t>(ty) * target.width) * 4;
            for (int64_t c = first_column; c < columns; ++c) {
                const uint8_t* in = op.bytes.data() + static_cast<size_t>(row_start + c) * 4;
                uint8_t* pixel = out + static_cast<size_t>(origin_x + c) * 4;
                const unsigned a = in[3];
                pixel[pixel_red] = static_cast<uint8_t>(in[0] * a / 255);
                pixel[pixel_green] = static_cast<uint8_t>(in[1] * a / 255);
                pixel[pixel_blue] = static_cast<uint8_t>(in[2] * a / 255);
                pixel[pixel_alpha] = static_cast<uint8_t>(a);
            }
        }
    }
    // The raster is told its pixels changed, since they were written past its drawing calls.
    context.raster.mark_dirty();
}

}  // namespace qz
