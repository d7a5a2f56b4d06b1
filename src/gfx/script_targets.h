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
    uint64_t bytes = 0;  // of the three images together
    uint64_t last_use = 0;
};

// Kept target images: at most four sizes and this many bytes.
constexpr size_t max_kept_target_sizes = 4;
constexpr uint64_t max_kept_target_bytes = uint64_t{48} << 20;

// Target images by size between renders, so that a game that draws a few
// targets every frame allocates nothing after the first. The images of the
// sizes used last are kept within four sizes and 48 MiB (a 1024 × 1024
// target holds 36 MiB); images larger than that are released as soon as
// their render ends (a 2048 × 2048 target holds 144 MiB).
class TargetCache {
public:
    // The images of a size: kept ones, or new ones.
    TargetImages take(uint32_t width, uint32_t height, gpu::TextureFormat format, uint32_t sample_count);
    // Images whose render has ended: kept, with the least recently used
    // released to make room, when they fit the budget; else released.
    // Answers whether they were kept.
    bool give_back(TargetImages images);

    size_t size() const { return entries_.size(); }
    // Bytes of the kept images.
    uint64_t bytes() const;

private:
    std::vector<TargetImages> entries_;
    uint64_t uses_ = 0;
};

}  // namespace qz
