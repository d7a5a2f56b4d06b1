// Frame steps that belong to passes still to come: screen layers with the
// GPU heads-up display. Each answers what the frame needs so that the frame
// reads as it will once the pass exists.

#include "gfx/renderer.h"

namespace qz {

// Refreshes the listed canvases' layer textures and answers the layer ids
// in drawing order.
std::vector<uint32_t> Renderer::update_screen_layers(std::span<const float> layers, NativeState& state,
                                                     float pixel_ratio) {
    (void)layers;
    (void)state;
    (void)pixel_ratio;
    layer_uploads = 0;
    return {};
}

uint32_t Renderer::draw_screen_layers(gpu::RenderPass& pass, std::span<const uint32_t> layer_ids) {
    (void)pass;
    (void)layer_ids;
    return 0;
}

}  // namespace qz
