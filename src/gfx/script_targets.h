#pragma once
// Render targets that scripts draw scenes into and read back
// (`QZN.renderTarget`): the clamped size, the encoded clear colour, and the
// images kept by size so that a target drawn every frame reuses its
// textures.

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/render_targets.h"
#include "gpu/format.h"

namespace qz {

constexpr uint32_t max_target_side = 2048;

// A requested side clamped to 1..2048 (0 gives 1).
uint32_t target_side(uint32_t side);

// Red, green and blue clamped to 0..1 and sRGB-encoded; alpha as given. A
// NaN channel counts as 0.
std::array<double, 4> target_clear_colour(std::array<float, 4> rgba);

// The images of one target size: multisampled colour and depth, and the
// single-sampled image they resolve into and that is read back.
struct TargetImages {
    uint32_t width = 0;
    uint32_t height = 0;
    RenderTexture colour;
    RenderTexture depth;
    RenderTexture resolve;
    uint64_t last_use = 0;
};

// Target images by size. Keeps the sizes used last, at most four and, the
// newest aside, no more texels than one largest target, so that a game
// that draws a few targets every frame allocates nothing after the first.
class TargetCache {
public:
    TargetImages& images(uint32_t width, uint32_t height, gpu::TextureFormat format, uint32_t sample_count);
    size_t size() const { return entries_.size(); }

private:
    std::vector<TargetImages> entries_;
    uint64_t uses_ = 0;
};

}  // namespace qz
