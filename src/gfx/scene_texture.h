#pragma once
// The GPU copy of a canvas or image that scene draws sample.

#include <array>
#include <cstdint>

#include "gpu/bind_group.h"
#include "gpu/texture.h"

namespace qz {

// A scene texture: the texture with one bind group per sampler choice
// (linear repeat, nearest repeat, linear clamp, nearest clamp).
struct SceneTexture {
    gpu::Texture texture;
    std::array<gpu::BindGroup, 4> bind_groups;
    uint64_t version = 0;
};

}  // namespace qz
