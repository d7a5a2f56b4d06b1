#pragma once
// The GPU copy of a canvas or image that scene draws sample.

#include <array>
#include <cstdint>

#include "canvas/texture_source.h"
#include "gpu/bind_group.h"
#include "gpu/format.h"
#include "gpu/texture.h"

namespace qz {

// A scene texture: the texture with one bind group per sampler choice
// (linear repeat, nearest repeat, linear clamp, nearest clamp).
struct SceneTexture {
    gpu::Texture texture;
    std::array<gpu::BindGroup, 4> bind_groups;
    uint64_t version = 0;  // of the pixels last uploaded
    uint32_t width = 0;
    uint32_t height = 0;
};

// The texture format whose rows are laid out in the pixels' byte order.
constexpr gpu::TextureFormat texture_format_for(PixelOrder order) {
    return order == PixelOrder::bgra ? gpu::TextureFormat::Bgra8Unorm : gpu::TextureFormat::Rgba8Unorm;
}

// The bind group of the scene texture binding for one texture and sampler.
gpu::BindGroup make_texture_bind_group(const gpu::Texture& texture, const gpu::Sampler& sampler);

// The bind group a draw's `SamplerKey` picks: bit 1 nearest filtering,
// bit 2 clamp-to-edge addressing (the sRGB bit picks nothing).
constexpr size_t texture_bind_group_index(uint8_t sampler_key) { return (sampler_key >> 1) & 3u; }

// What the memory line reports of the renderer.
struct TextureMemoryStats {
    uint64_t textures = 0;
    uint64_t texture_bytes = 0;  // level 0 only
    uint64_t geometries = 0;
};

}  // namespace qz
