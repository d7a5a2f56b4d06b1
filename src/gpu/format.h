#pragma once
// Texture formats of the layer, named as in WebGPU. Each maps to one GL
// internal format; Bgra8Unorm is stored as RGBA8 and differs only in the
// byte order of uploads and read-backs (GL has no BGRA storage format).

#include <cstdint>
#include <span>

namespace qz::gpu {

enum class TextureFormat : uint8_t {
    Rgba8Unorm,
    Rgba8UnormSrgb,
    Bgra8Unorm,
    Bgra8UnormSrgb,
    Rgba16Float,
    R8Unorm,
    Depth32Float,
};

bool is_srgb_format(TextureFormat format);
bool is_depth_format(TextureFormat format);
// The non-sRGB twin of a format; a non-sRGB format is its own twin.
TextureFormat linear_twin(TextureFormat format);
uint32_t bytes_per_texel(TextureFormat format);

// The surface format picked from what a surface supports: the linear twin
// of the first sRGB format when supported, else the first non-sRGB format,
// else the first format. An empty list gives Rgba8Unorm.
TextureFormat choose_surface_format(std::span<const TextureFormat> supported);

}  // namespace qz::gpu
