/*
 * Answers questions about texture formats, such as sRGB or depth, the linear twin and the bytes
 * per texel. `choose_surface_format` uses them to prefer the linear twin of a supported sRGB
 * format.
 */
#include "gpu/format.h"

#include <algorithm>

namespace qz::gpu {

bool is_srgb_format(TextureFormat format) {
    return format == TextureFormat::Rgba8UnormSrgb || format == TextureFormat::Bgra8UnormSrgb;
}

bool is_depth_format(TextureFormat format) { return format == TextureFormat::Depth32Float; }

TextureFormat linear_twin(TextureFormat format) {
    switch (format) {
        case TextureFormat::Rgba8UnormSrgb: return TextureFormat::Rgba8Unorm;
        case TextureFormat::Bgra8UnormSrgb: return TextureFormat::Bgra8Unorm;
        default: return format;
    }
}

// Every format not listed counts as 4 bytes, Depth32Float included. For example, a 1024 × 1024
// Rgba16Float texture takes 8 MiB.
uint32_t bytes_per_texel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Rgba16Float: return 8;
        case TextureFormat::R8Unorm: return 1;
        default: return 4;
    }
}

// For {Bgra8UnormSrgb, Bgra8Unorm} the result is Bgra8Unorm. For {Rgba8UnormSrgb} alone there is
// no twin and no linear format, so the result is Rgba8UnormSrgb. An empty list gives Rgba8Unorm.
TextureFormat choose_surface_format(std::span<const TextureFormat> supported) {
    if (supported.empty()) return TextureFormat::Rgba8Unorm;
    auto srgb = std::find_if(supported.begin(), supported.end(), is_srgb_format);
    // With no sRGB format, the front's twin is the front itself, so the check below finds it and
    // returns it.
    TextureFormat preferred = linear_twin(srgb != supported.end() ? *srgb : supported.front());
    if (std::find(supported.begin(), supported.end(), preferred) != supported.end()) return preferred;
    auto linear = std::find_if(supported.begin(), supported.end(),
                               [](TextureFormat f) { return !is_srgb_format(f); });
    return linear != supported.end() ? *linear : supported.front();
}

}  // namespace qz::gpu
