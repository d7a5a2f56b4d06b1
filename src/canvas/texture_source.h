#pragma once
// What the renderer reads of the canvas and image tables to keep its GPU
// copies of them current. The tables implement it; the renderer sees only
// this.

#include <cstdint>
#include <optional>
#include <span>

namespace qz {

// Rows y0 to y1 (y1 exclusive) changed since the renderer last copied them.
struct DirtyRows {
    int32_t y0 = 0;
    int32_t y1 = 0;
};

// Premultiplied RGBA8 pixels, rows top to bottom, tightly packed.
struct TexturePixels {
    std::span<const uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct CanvasTexturePixels {
    TexturePixels pixels;
    uint64_t version = 0;  // changes with every change of the pixels
    std::optional<DirtyRows> dirty;
};

class TextureSource {
public:
    virtual ~TextureSource() = default;
    // The canvas under id, made ready to be sampled by the 3D scene: it is
    // marked as read back, and a canvas whose last batch was left to the
    // GPU heads-up display is rasterized first. None when no canvas has
    // the id.
    virtual std::optional<CanvasTexturePixels> canvas_for_texture(uint32_t id) = 0;
    // The decoded image under id; none when no image has it.
    virtual std::optional<TexturePixels> image_for_texture(uint32_t id) = 0;
};

}  // namespace qz
