// Scene textures: the lookup of a draw record's texture id in the canvas
// and image tables, uploads with the mip chain, releases and the memory
// figures.

#include <iostream>

#include "canvas/native_state.h"
#include "gfx/binding_points.h"
#include "gfx/mip_chain.h"
#include "gfx/renderer.h"

namespace qz {

gpu::BindGroup make_texture_bind_group(const gpu::Texture& texture, const gpu::Sampler& sampler) {
    gpu::BindGroup group;
    group.texture(scene_texture_unit, texture.view(), &sampler);
    return group;
}

// Returns the id to draw with, or 0 when nothing is known for it. A canvas is re-uploaded whenever
// its version differs from the stored one. An image is looked up only while nothing is stored, so
// it is uploaded once, with version 1. A stored texture whose source no longer answers stays in
// use.
uint32_t Renderer::resolve_texture(uint32_t id, NativeState& state) {
    if (id == 0) return 0;
    auto found = textures_.find(id);
    const bool stored = found != textures_.end();
    TextureSource* source = state.texture_source;
    if (source != nullptr) {
        if (auto canvas = source->canvas_for_texture(id)) {
            if (!stored || found->second.version != canvas->version)
                upload_texture(id, canvas->pixels.width, canvas->pixels.height, canvas->pixels.bytes, canvas->version,
                               canvas->pixels.order);
            return id;
        }
        if (!stored) {
            if (auto image = source->image_for_texture(id)) {
                upload_texture(id, image->width, image->height, image->bytes, 1, image->order);
                return id;
            }
        }
    }
    // With no source, or a source that knows neither a canvas nor an image for the id, a texture
    // already stored is still drawn.
    return stored ? id : 0;
}

void Renderer::upload_texture(uint32_t id, uint32_t width, uint32_t height, std::span<const uint8_t> rgba,
                              uint64_t version, PixelOrder order) {
    const uint32_t limit = device_->limits().max_texture_dimension_2d;
    // An empty size, a size over the device limit, or a buffer shorter than width × height × 4
    // bytes returns before anything changes. The old pixels and version stay, so a canvas is tried
    // again on the next resolve.
    if (width == 0 || height == 0 || width > limit || height > limit ||
        rgba.size() < size_t{width} * height * 4) {
        std::cerr << "картинка " << id << ": " << width << "×" << height << " — пропущена (предел видеокарты "
                  << limit << ")" << std::endl;
        return;
    }
    // Both orders are stored as RGBA; the format says how uploaded rows
    // are laid out.
    const gpu::TextureFormat format = texture_format_for(order);
    auto found = textures_.find(id);
    // The texture is rebuilt when its size or format changes; otherwise the same texture is
    // overwritten in place.
    if (found == textures_.end() || found->second.width != width || found->second.height != height ||
        found->second.texture.format() != format) {
        SceneTexture created;
        gpu::TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.mip_levels = mip_level_count(width, height);
        desc.format = format;
        desc.usage = gpu::texture_copy_dst | gpu::texture_binding;
        desc.label = "tex";
        created.texture = gpu::Texture(desc);
        // Bind group i uses scene_samplers_[i], the order texture_bind_group_index counts in.
        for (size_t i = 0; i < created.bind_groups.size(); ++i)
            created.bind_groups[i] = make_texture_bind_group(created.texture, scene_samplers_[i]);
        created.width = width;
        created.height = height;
        found = textures_.insert_or_assign(id, std::move(created)).first;
    }
    SceneTexture& record = found->second;
    record.texture.write(std::as_bytes(rgba), width * 4, 0, 0, width, height, 0);
    const uint32_t levels = record.texture.desc().mip_levels;
    if (levels > 1) {
        // Level 1 is made from the level-0 pixels and each later level from the one before. The
        // next level is computed only when another one follows.
        MipLevel level = next_mip_level(rgba, width, height);
        for (uint32_t mip = 1; mip < levels; ++mip) {
            record.texture.write(std::as_bytes(std::span<const uint8_t>(level.rgba)), level.width * 4, 0, 0,
                                 level.width, level.height, mip);
            if (mip + 1 < levels) level = next_mip_level(level.rgba, level.width, level.height);
        }
    }
    record.version = version;
    // Every completed upload counts as a scene change.
    ++scene_changes_;
}

void Renderer::drop_texture(uint32_t id) {
    // No canvas or image has id 0: the white texture stays for the run.
    if (id == 0) return;
    // An id can be in both tables; erasing it from the layer table too frees its layer copy.
    textures_.erase(id);
    layer_textures_.erase(id);
    ++scene_changes_;
    if (gpu_hud_) gpu_hud_->drop_source(id);
}

const SceneTexture* Renderer::scene_texture(uint32_t id) const {
    auto found = textures_.find(id);
    return found != textures_.end() ? &found->second : nullptr;
}

TextureMemoryStats texture_memory_stats(const Renderer& renderer) {
    TextureMemoryStats stats;
    for (const auto& [id, texture] : renderer.scene_textures()) {
        ++stats.textures;
        // Level 0 only, at 4 bytes per texel: 512 × 256 counts 524,288 bytes.
        stats.texture_bytes += uint64_t{texture.width} * texture.height * 4;
    }
    stats.geometries = renderer.geometries().size();
    return stats;
}

}  // namespace qz
