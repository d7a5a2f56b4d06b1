#pragma once
// Scene render targets: textures with their default view, the render size
// for a render scale, and the low-resolution target below full scale.

#include <array>
#include <cstdint>
#include <vector>

#include "gpu/bind_group.h"
#include "gpu/format.h"
#include "gpu/texture.h"

namespace qz {

// A texture with its default view.
struct RenderTexture {
    gpu::Texture texture;
    gpu::TextureView view;
};

// One render texture: one mip level, 2D; render attachment, plus texture
// binding for Depth32Float.
RenderTexture create_render_texture(uint32_t width, uint32_t height, gpu::TextureFormat format,
                                    uint32_t sample_count);

// A labelled single-sampled 2D texture of one mip level with the given
// usage (gpu::TextureUsage bits).
RenderTexture create_labelled_texture(uint32_t width, uint32_t height, gpu::TextureFormat format, uint32_t usage,
                                      const char* label);

// The render size for a surface size and render scale: each side rounded
// to the nearest integer (halves away from zero), saturated, 0 becoming 1.
std::array<uint32_t, 2> render_size_for_scale(uint32_t width, uint32_t height, float scale);

// What the scene's multisampled targets are made with: a render scale and
// a sample count.
struct SceneTargetChoice {
    float scale = 1.0f;
    uint32_t samples = 4;
};

// Render scales below the asked one that a scene whose targets the GPU
// cannot make steps down to, and the sample count tried at each scale
// after the full count.
constexpr std::array<float, 4> lower_scene_scales{0.85f, 0.7f, 0.55f, 0.4f};
constexpr uint32_t fewer_scene_samples = 2;

// The choices in the order they are tried: the render scale with the full
// and then the fewer samples, then each lower scale likewise.
std::vector<SceneTargetChoice> scene_target_choices(float render_scale);

struct LowResTarget {
    RenderTexture target;
    gpu::BindGroup bind_group;  // view, ui sampler, lo_buffer
};

}  // namespace qz
