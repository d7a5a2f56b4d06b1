/*
 * Builds GL textures and samplers from their descriptions and moves texel data in and out. The
 * constructor clamps each zero count to 1 and refuses a texture above the byte limit kept in this
 * file. It then picks a multisample, 2D array or plain 2D target and drops its name when the
 * storage did not become immutable. An empty Texture makes write, clear_to_zero and read_texture
 * do nothing.
 */
#include "gpu/texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "gpu/gl_compare.h"
#include "gpu/gl_format.h"

namespace qz::gpu {

namespace {

void delete_texture(GlName name) { glDeleteTextures(1, &name); }
void delete_sampler(GlName name) { glDeleteSamplers(1, &name); }

// GL sizes are signed and the storage calls reject 0, so each size is clamped to at least 1.
GLsizei gl_size(uint32_t value) { return static_cast<GLsizei>(std::max<uint32_t>(value, 1)); }

// Every result is a mipmap mode; the default nearest filters give GL_NEAREST_MIPMAP_NEAREST, which
// on a one-level texture samples level 0.
GLint gl_min_filter(const SamplerDesc& desc) {
    bool linear = desc.min_filter == FilterMode::linear;
    bool mip_linear = desc.mipmap_filter == FilterMode::linear;
    if (linear) return mip_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    return mip_linear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

GLint gl_address(AddressMode mode) { return mode == AddressMode::repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

// 0 until set_texture_byte_limit changes it; every Texture constructor reads it.
uint64_t texture_byte_limit = 0;

}  // namespace

// Sums the texels of each mip level, halving width and height with a floor of 1, then multiplies
// by layers, samples and texel size. For 5×3 with three levels that is 15 + 2 + 1 = 18 texels, so
// 72 bytes at four bytes a texel.
uint64_t texture_bytes(const TextureDesc& desc) {
    uint64_t level_texels = 0;
    uint64_t width = std::max<uint32_t>(desc.width, 1);
    uint64_t height = std::max<uint32_t>(desc.height, 1);
    for (uint32_t level = 0; level < std::max<uint32_t>(desc.mip_levels, 1); ++level) {
        level_texels += width * height;
        width = std::max<uint64_t>(width / 2, 1);
        height = std::max<uint64_t>(height / 2, 1);
    }
    return level_texels * std::max<uint32_t>(desc.layers, 1) * std::max<uint32_t>(desc.sample_count, 1) *
           bytes_per_texel(desc.format);
}

void set_texture_byte_limit(uint64_t bytes) { texture_byte_limit = bytes; }

Texture::Texture(const TextureDesc& desc) : desc_(desc) {
    desc_.width = std::max<uint32_t>(desc.width, 1);
    desc_.height = std::max<uint32_t>(desc.height, 1);
    desc_.layers = std::max<uint32_t>(desc.layers, 1);
    desc_.mip_levels = std::max<uint32_t>(desc.mip_levels, 1);
    desc_.sample_count = std::max<uint32_t>(desc.sample_count, 1);
    // A single layer still makes an array texture when desc.array asks for one, and desc_ records
    // the outcome for view and write.
    bool array = desc_.array || desc_.layers > 1;
    desc_.array = array;
    if (texture_byte_limit > 0 && texture_bytes(desc_) > texture_byte_limit) return;
    GlFormat format = gl_format(desc_.format);
    GlName name = 0;
    if (desc_.sample_count > 1) {
        glCreateTextures(GL_TEXTURE_2D_MULTISAMPLE, 1, &name);
        glTextureStorage2DMultisample(name, gl_size(desc_.sample_count), format.internal_format,
                                      gl_size(desc_.width), gl_size(desc_.height), GL_TRUE);
    } else if (array) {
        glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &name);
        glTextureStorage3D(name, gl_size(desc_.mip_levels), format.internal_format, gl_size(desc_.width),
                           gl_size(desc_.height), gl_size(desc_.layers));
    } else {
        glCreateTextures(GL_TEXTURE_2D, 1, &name);
        glTextureStorage2D(name, gl_size(desc_.mip_levels), format.internal_format, gl_size(desc_.width),
                           gl_size(desc_.height));
    }
    object_ = GlObject(name, delete_texture);
    // Storage the driver refused (GL_OUT_OF_MEMORY) leaves the texture
    // mutable and without images: attached, it makes a framebuffer
    // incomplete.
    GLint made = GL_FALSE;
    glGetTextureParameteriv(name, GL_TEXTURE_IMMUTABLE_FORMAT, &made);
    if (made != GL_TRUE) {
        object_ = GlObject();
        return;
    }
    if (desc_.sample_count == 1) {
        // Sampling state lives in samplers; this only keeps the texture
        // complete when it is read without one.
        glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(desc_.mip_levels - 1));
    }
    if (desc.label != nullptr)
        glObjectLabel(GL_TEXTURE, name, static_cast<GLsizei>(std::strlen(desc.label)), desc.label);
}

TextureView Texture::view() const {
    return TextureView{name(), 0, desc_.layers, false, desc_.width, desc_.height, desc_.sample_count, desc_.format};
}

TextureView Texture::layer_view(uint32_t layer) const {
    return TextureView{name(), layer, 1, true, desc_.width, desc_.height, desc_.sample_count, desc_.format};
}

void Texture::write(std::span<const std::byte> bytes, uint32_t bytes_per_row, uint32_t x, uint32_t y,
                    uint32_t width, uint32_t height, uint32_t mip_level, uint32_t layer) {
    // Multisampled textures and empty regions are ignored without an error.
    if (!object_ || desc_.sample_count > 1 || width == 0 || height == 0) return;
    uint32_t texel = bytes_per_texel(desc_.format);
    // The pitch must hold a whole row and be a whole number of texels, since GL takes it as a row
    // length in texels.
    if (bytes_per_row < width * texel || bytes_per_row % texel != 0) return;
    // The last row needs only its texels, not the full pitch: 10 texels of 4 bytes at a pitch of
    // 48 over 3 rows need 48 × 2 + 40 = 136 bytes.
    if (bytes.size() < static_cast<size_t>(bytes_per_row) * (height - 1) + static_cast<size_t>(width) * texel)
        return;
    GlFormat format = gl_format(desc_.format);
    // Alignment 1 lets rows start at any byte. The row length is reset to 0 at the end so later
    // unpacks read tight rows again, while the alignment stays 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytes_per_row / texel));
    // An array texture takes the layer as the z offset of a one-deep region.
    if (desc_.array) {
        glTextureSubImage3D(name(), static_cast<GLint>(mip_level), static_cast<GLint>(x), static_cast<GLint>(y),
                            static_cast<GLint>(layer), gl_size(width), gl_size(height), 1, format.pixel_format,
                            format.pixel_type, bytes.data());
    } else {
        glTextureSubImage2D(name(), static_cast<GLint>(mip_level), static_cast<GLint>(x), static_cast<GLint>(y),
                            gl_size(width), gl_size(height), format.pixel_format, format.pixel_type,
                            bytes.data());
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void Texture::clear_to_zero() {
    if (!object_ || desc_.sample_count > 1) return;
    const GlFormat format = gl_format(desc_.format);
    for (uint32_t level = 0; level < desc_.mip_levels; ++level) {
        // A null data pointer makes GL fill the level with zeros, across all of its layers.
        glClearTexImage(name(), static_cast<GLint>(level), format.pixel_format, format.pixel_type, nullptr);
    }
}

bool read_texture(const Texture& texture, std::span<std::byte> out) {
    const TextureDesc& desc = texture.desc();
    // Only single-sampled, non-array colour textures are read, and only mip 0.
    if (!texture || desc.sample_count > 1 || desc.array || is_depth_format(desc.format)) return false;
    if (out.size() != static_cast<size_t>(desc.width) * desc.height * bytes_per_texel(desc.format)) return false;
    GlFormat format = gl_format(desc.format);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTextureImage(texture.name(), 0, format.pixel_format, format.pixel_type, static_cast<GLsizei>(out.size()),
                      out.data());
    return true;
}

std::vector<std::byte> read_texture(const Texture& texture) {
    const TextureDesc& desc = texture.desc();
    // Sized from the description even for an empty texture, whose read then fails and yields an
    // empty vector.
    std::vector<std::byte> pixels(static_cast<size_t>(desc.width) * desc.height * bytes_per_texel(desc.format));
    if (!read_texture(texture, pixels)) return {};
    return pixels;
}

Sampler::Sampler(const SamplerDesc& desc) {
    GlName name = 0;
    glCreateSamplers(1, &name);
    object_ = GlObject(name, delete_sampler);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, gl_address(desc.address_u));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, gl_address(desc.address_v));
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, desc.mag_filter == FilterMode::linear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, gl_min_filter(desc));
    glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, desc.lod_min);
    glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, desc.lod_max);
    // Without a compare function the sampler keeps GL's default compare mode, which does no
    // comparison.
    if (desc.compare) {
        glSamplerParameteri(name, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(name, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(gl_compare(*desc.compare)));
    }
}

}  // namespace qz::gpu
