// Frame steps that belong to passes still to come: light clusters, bloom
// and ambient occlusion. Each
// answers what the frame needs so that the frame reads as it will once the
// pass exists.

#include "gfx/renderer.h"

namespace qz {

// True once LAMPS, CLUSTERS and CL_IDX hold this frame's lamps; until the
// clusters are built the shader lights with the header's nearest lamps.
bool Renderer::build_light_clusters(std::span<const float> lamps) {
    (void)lamps;
    return false;
}

// Without the bloom pass a frame with bloom strength is drawn like any other.
bool Renderer::bloom_ready() const { return false; }

uint32_t Renderer::encode_ambient_occlusion(std::span<const float> head, const gpu::TextureView& main_target) {
    (void)head;
    (void)main_target;
    return 0;
}

}  // namespace qz
