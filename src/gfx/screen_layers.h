#pragma once
// Screen layers: the page's canvases drawn over the scene, each from a GPU
// copy of its pixels that only the changed rows refresh.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "canvas/texture_source.h"
#include "gpu/bind_group.h"
#include "gpu/buffer.h"
#include "gpu/texture.h"

namespace qz {

// One canvas shown as a screen layer.
struct LayerTexture {
    gpu::Texture texture;   // "canvas", the canvas's size, one level
    gpu::Buffer uniform;    // the 32-byte `Layer` block: rect, extra
    gpu::BindGroup bind_group;
    uint64_t stamp = 0;     // the canvas version the texture holds
    bool rows_stale = false;  // drawn by the heads-up display since: refresh every row
    uint32_t width = 0;
    uint32_t height = 0;
};

// One entry of the layer list (`QZN.layers`), in CSS pixels.
struct LayerEntry {
    uint32_t canvas_id = 0;
    float left = 0, top = 0, width = 0, height = 0;
    float opacity = 1;  // clamped to 0..1
};

// The list's entries: the count in slot 0 (at most 64), then six floats
// per layer. Layers without area are left out.
std::vector<LayerEntry> read_layer_list(std::span<const float> layers);

// The `Layer` uniform: the rect in normalised device coordinates (y up) for
// a window of `window_width` × `window_height` CSS pixels, and the opacity.
std::array<float, 8> layer_uniform(const LayerEntry& layer, float window_width, float window_height);

// The frame's device pixels that a change of the canvas pixels `changed`
// can reach when the canvas, `canvas_width` × `canvas_height`, is drawn as
// `layer` at `pixel_ratio` on a frame of `frame_width` × `frame_height`:
// the image of those pixels grown by one canvas pixel on every side (linear
// filtering mixes neighbours) and one frame pixel more, cut to the frame.
// Zero width or height when it misses the frame.
gpu::TextureArea frame_area_of_change(const LayerEntry& layer, uint32_t canvas_width, uint32_t canvas_height,
                                      const DirtyRows& changed, float pixel_ratio, uint32_t frame_width,
                                      uint32_t frame_height);

}  // namespace qz
