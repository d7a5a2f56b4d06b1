#pragma once
// Textures (2D, 2D array, multisampled 2D), their views and samplers.
//
// A GL texture has no separate view object for what the renderer needs: a
// view here is the texture's name with the layer range it covers. A view of
// one array layer is what a pass attaches (glNamedFramebufferTextureLayer);
// sampling binds the whole texture.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gpu/format.h"
#include "gpu/gl_name.h"

namespace qz::gpu {

enum TextureUsage : uint32_t {
    texture_binding = 1,
    texture_render_attachment = 2,
    texture_copy_src = 4,
    texture_copy_dst = 8,
};

struct TextureDesc {
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t layers = 1;  // above 1: a 2D array
    uint32_t mip_levels = 1;
    uint32_t sample_count = 1;  // above 1: multisampled 2D
    TextureFormat format = TextureFormat::Rgba8Unorm;
    uint32_t usage = texture_binding;
    bool array = false;  // a 2D array even with one layer
    const char* label = nullptr;
};

// A rectangle of a texture's texels; row 0 is the top row, as in every
// texture and target of the layer.
struct TextureArea {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const TextureArea&) const = default;
};

struct TextureView {
    GlName texture = 0;
    uint32_t base_layer = 0;
    uint32_t layer_count = 1;
    bool layered = false;  // true: the view picks base_layer of an array
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t sample_count = 1;
    TextureFormat format = TextureFormat::Rgba8Unorm;
};

// A texture's bytes: every level, layer and sample.
uint64_t texture_bytes(const TextureDesc& desc);

// For tests: textures of more bytes than this are refused, as a driver
// refuses those it cannot hold. 0 (the start) refuses none.
void set_texture_byte_limit(uint64_t bytes);

class Texture {
public:
    Texture() = default;
    // A texture the driver could not make (out of memory, too large) is
    // empty: false, with no name. The driver's error goes to the device.
    explicit Texture(const TextureDesc& desc);

    const TextureDesc& desc() const { return desc_; }
    uint32_t width() const { return desc_.width; }
    uint32_t height() const { return desc_.height; }
    TextureFormat format() const { return desc_.format; }
    GlName name() const { return object_.name(); }
    explicit operator bool() const { return static_cast<bool>(object_); }

    // The view of all layers (the default view).
    TextureView view() const;
    // The view of one array layer, for a render attachment.
    TextureView layer_view(uint32_t layer) const;

    // Queue write of a region of one mip level and layer, rows of any pitch
    // (bytes_per_row at least width × texel size).
    void write(std::span<const std::byte> bytes, uint32_t bytes_per_row, uint32_t x, uint32_t y,
               uint32_t width, uint32_t height, uint32_t mip_level = 0, uint32_t layer = 0);

    // Every texel of every level and layer becomes zero (GL leaves new
    // textures undefined).
    void clear_to_zero();

private:
    GlObject object_;
    TextureDesc desc_;
};

// The pixels of mip 0 of a single-sampled colour texture, rows top to
// bottom, tightly packed, in the texture format's byte order (RGBA, or
// BGRA for Bgra8 formats). Waits for the GPU.
std::vector<std::byte> read_texture(const Texture& texture);
// The same into memory the caller holds, which must have exactly the
// texture's size in bytes; false (nothing read) otherwise.
bool read_texture(const Texture& texture, std::span<std::byte> out);

enum class FilterMode : uint8_t { nearest, linear };
enum class AddressMode : uint8_t { clamp_to_edge, repeat };
enum class CompareFunction : uint8_t { never, less, less_equal, equal, greater, greater_equal, not_equal, always };

struct SamplerDesc {
    AddressMode address_u = AddressMode::clamp_to_edge;
    AddressMode address_v = AddressMode::clamp_to_edge;
    FilterMode mag_filter = FilterMode::nearest;
    FilterMode min_filter = FilterMode::nearest;
    FilterMode mipmap_filter = FilterMode::nearest;
    float lod_min = 0.0f;
    float lod_max = 32.0f;
    std::optional<CompareFunction> compare;
};

class Sampler {
public:
    Sampler() = default;
    explicit Sampler(const SamplerDesc& desc);
    GlName name() const { return object_.name(); }

private:
    GlObject object_;
};

}  // namespace qz::gpu
