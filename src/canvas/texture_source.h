#pragma once
// What the renderer reads of the canvas and image tables to keep its GPU
// copies of them current. The tables implement it; the renderer sees only
// this.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "canvas/hud_ops.h"

namespace qz {

// The byte order of a pixel.
enum class PixelOrder : uint8_t { rgba, bgra };

// Premultiplied 8-bit pixels, rows top to bottom, tightly packed.
struct TexturePixels {
    std::span<const uint8_t> bytes;
    uint32_t width = 0;
    uint32_t height = 0;
    PixelOrder order = PixelOrder::rgba;
};

struct CanvasTexturePixels {
    TexturePixels pixels;
    uint64_t version = 0;  // changes with every change of the pixels
};

// Rows y0 to y1 (y1 exclusive), changed only in columns x0 to x1 (x1
// exclusive).
struct DirtyRows {
    int32_t y0 = 0;
    int32_t y1 = 0;
    int32_t x0 = 0;
    int32_t x1 = 0;
};

struct LayerCanvasPixels {
    TexturePixels pixels;
    uint64_t version = 0;
    // The rows a reader holding the version it asked with must copy; none
    // when it needs nothing.
    std::optional<DirtyRows> rows;
    // Set when the canvas's last batch was left to the GPU heads-up display:
    // its pixels do not show it, these ops do. Valid until the tables change.
    const std::vector<HudOp>* hud_ops = nullptr;
};

// A picture of the GPU heads-up display path.
struct HudPicture {
    TexturePixels pixels;
    bool reused = false;  // drawn again by a later batch than the one that made it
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

    // Screen layers. Once a frame, before the layers are read: every
    // canvas's count of frames since it was last a layer moves on.
    virtual void age_layers() {}
    // The canvas under id, marked as a screen layer of this frame, with the
    // rows to copy for a reader holding `held_version` (none: it holds
    // nothing yet, and copies every row). None when no canvas has the id.
    virtual std::optional<LayerCanvasPixels> canvas_for_layer(uint32_t id, std::optional<uint64_t> held_version) {
        (void)id;
        (void)held_version;
        return std::nullopt;
    }
    // The listed layers' changed rows have been taken.
    virtual void layers_shown(std::span<const uint32_t> ids) { (void)ids; }

    // The GPU heads-up display. A picture by key; none when it is gone.
    virtual std::optional<HudPicture> hud_picture(uint64_t key) {
        (void)key;
        return std::nullopt;
    }
    // The heads-up display cannot draw the canvas: its pixels are made
    // current, and it stays on the CPU for a while.
    virtual void refuse_hud(uint32_t id) { (void)id; }

    // A number that changes whenever any canvas's pixels or the set of
    // images change, so that a frame whose other inputs are the same can
    // keep its image; none when the source cannot tell (every frame is
    // then drawn).
    virtual std::optional<uint64_t> change_stamp() const { return std::nullopt; }
};

}  // namespace qz
