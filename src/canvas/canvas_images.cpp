/*
 * Loads images from base64 data URLs into the native state, drops them, and reads canvases back as
 * straight-alpha RGBA bytes or as a PNG data URL. Adding or removing an image advances the version
 * stamp. Canvases are read through canvas_for_reading. canvas_memory_stats sums the pixel memory
 * of canvases and images at four bytes per pixel, with the text sprite cache's own counts.
 */
#include "canvas/canvas_images.h"

#include <algorithm>

#include "base/base64.h"
#include "canvas/cairo_handles.h"
#include "canvas/canvas_runner.h"
#include "canvas/image_decode.h"
#include "canvas/native_state.h"

namespace qz {
namespace {

// Caps each side of a read, so one read allocates at most 16384·16384·4 bytes, which is 1 GiB.
constexpr uint32_t max_read_side = 16384;

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<LoadedImage> load_data_url_image(NativeState& native, std::string_view url) {
    constexpr std::string_view marker = "base64,";
    const size_t at = url.find(marker);
    // Everything after the first "base64," is decoded; the media type before it is not checked.
    if (at == std::string_view::npos) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = decode_base64(url.substr(at + marker.size()));
    if (!bytes) return std::nullopt;
    std::optional<Pixmap> image = decode_image(*bytes);
    // An image that fails to decode or has a zero side gets no id.
    if (!image || image->width == 0 || image->height == 0) return std::nullopt;
    const LoadedImage loaded{native.next_image_id++, image->width, image->height};
    native.image_table.insert_or_assign(loaded.id, std::move(*image));
    // The set of images changed: the renderer reads that from the stamp.
    next_version_stamp(native);
    return loaded;
}

void drop_image(NativeState& native, uint32_t id) {
    // Only an actual removal advances the stamp; an unknown id changes nothing.
    if (native.image_table.erase(id) > 0) next_version_stamp(native);
}

std::vector<uint8_t> read_canvas_pixels(NativeState& native, uint32_t id, int32_t x, int32_t y, uint32_t width,
                                        uint32_t height) {
    const uint32_t w = std::min(width, max_read_side);
    const uint32_t h = std::min(height, max_read_side);
    std::vector<uint8_t> out(size_t{w} * h * 4, 0);
    const CanvasEntry* canvas = canvas_for_reading(native, id);
    // With no such canvas, or an empty area, the answer is all zeros at the capped size.
    if (canvas == nullptr || w == 0 || h == 0) return out;
    const Pixmap& pixels = canvas->pixels;
    // Columns and rows of the area that lie on the canvas.
    const int64_t first_column = std::clamp<int64_t>(-int64_t{x}, 0, w);
    // With x = -3, w = 10 and a canvas 5 wide, area columns 3 to 7 are read, which are canvas
    // columns 0 to 4; the rest stay zero.
    const int64_t end_column = std::clamp<int64_t>(int64_t{pixels.width} - x, 0, w);
    for (uint32_t row = 0; row < h; ++row) {
        const int64_t cy = int64_t{y} + row;
        if (cy < 0 || cy >= int64_t{pixels.height}) continue;
        for (int64_t column = first_column; column < end_column; ++column) {
            const uint8_t* in = pixels.pixels.data() + (static_cast<size_t>(cy) * pixels.width +
                                                        static_cast<size_t>(x + column)) * 4;
            const unsigned a = in[pixel_alpha];
            // Fully transparent pixels stay 0, which also keeps the divisions below from dividing
            // by zero.
            if (a == 0) continue;
            uint8_t* pixel = out.data() + (size_t{row} * w + static_cast<size_t>(column)) * 4;
            // Undoes premultiplication: a stored red of 64 at alpha 128 gives 64·255/128 = 127,
            // and min caps any stored color that exceeds its alpha.
            pixel[0] = static_cast<uint8_t>(std::min(255u, in[pixel_red] * 255u / a));
            pixel[1] = static_cast<uint8_t>(std::min(255u, in[pixel_green] * 255u / a));
            pixel[2] = static_cast<uint8_t>(std::min(255u, in[pixel_blue] * 255u / a));
            pixel[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

std::optional<std::string> canvas_png_data_url(NativeState& native, uint32_t id) {
    CanvasEntry* canvas = canvas_for_reading(native, id);
    if (canvas == nullptr) return std::nullopt;
    // cairo's PNG writer takes its ARGB32 rows and writes straight alpha.
    CairoSurface surface = pixmap_surface(canvas->pixels);
    std::vector<uint8_t> png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), append_bytes, &png);
    // The surface shares the canvas bytes, so it is finished before they can change.
    cairo_surface_finish(surface.get());
    if (status != CAIRO_STATUS_SUCCESS) return std::nullopt;
    std::string url = "data:image/png;base64,";
    append_base64(png, url);
    return url;
}

CanvasMemoryStats canvas_memory_stats(const NativeState& native) {
    CanvasMemoryStats stats;
    for (const auto& [id, entry] : native.canvas_table) {
        ++stats.canvases;
        // Widened to 64 bits before multiplying, so large canvases do not overflow the sum.
        stats.canvas_bytes += uint64_t{entry.pixels.width} * entry.pixels.height * 4;
    }
    for (const auto& [id, image] : native.image_table) {
        ++stats.images;
        stats.image_bytes += uint64_t{image.width} * image.height * 4;
    }
    stats.text_sprites = native.sprite_cache.size();
    stats.text_sprite_bytes = native.sprite_cache.bytes();
    return stats;
}

}  // namespace qz
