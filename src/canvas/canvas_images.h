#pragma once
// Images from data URLs into the image table, canvas read-back, PNG export
// and the memory figures of canvases and images.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

struct NativeState;

struct LoadedImage {
    uint32_t id = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// A "base64," data URL of a PNG, JPEG or WebP image, decoded and stored
// under the next image id. None (and no id used up) when the text has no
// marker, the Base64 is not canonical, or the image does not decode.
std::optional<LoadedImage> load_data_url_image(NativeState& native, std::string_view url);

// Forgets an image; an unknown id does nothing.
void drop_image(NativeState& native, uint32_t id);

// Straight-alpha RGBA of a canvas area of at most 16384 × 16384; areas
// outside the canvas, unknown canvases and images read as zeros. The canvas
// is marked as read back.
std::vector<uint8_t> read_canvas_pixels(NativeState& native, uint32_t id, int32_t x, int32_t y, uint32_t width,
                                        uint32_t height);

// "data:image/png;base64,…" of a canvas in straight alpha; none for an
// unknown id or a failed encoding. The canvas is marked as read back.
std::optional<std::string> canvas_png_data_url(NativeState& native, uint32_t id);

struct CanvasMemoryStats {
    uint64_t canvases = 0;
    uint64_t canvas_bytes = 0;
    uint64_t images = 0;
    uint64_t image_bytes = 0;
    uint64_t text_sprites = 0;
    uint64_t text_sprite_bytes = 0;
};
CanvasMemoryStats canvas_memory_stats(const NativeState& native);

}  // namespace qz
