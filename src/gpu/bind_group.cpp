/*
 * Records bindings in call order as GL names and ranges, and makes the GL calls only in `bind`.
 * The buffers, textures and samplers it names must therefore still exist when `bind` runs.
 */
#include "gpu/bind_group.h"

#include <epoxy/gl.h>

namespace qz::gpu {

BindGroup& BindGroup::uniform(uint32_t binding, const Buffer& buffer, uint64_t offset, uint64_t size) {
    // With size 0, the range runs from the offset to the end. For example, a 160-byte buffer at
    // offset 0 binds all 160 bytes.
    entries_.push_back({Kind::uniform, binding, buffer.name(), 0, offset, size != 0 ? size : buffer.size() - offset});
    return *this;
}

BindGroup& BindGroup::storage(uint32_t binding, const Buffer& buffer, uint64_t offset, uint64_t size) {
    entries_.push_back({Kind::storage, binding, buffer.name(), 0, offset, size != 0 ? size : buffer.size() - offset});
    return *this;
}

BindGroup& BindGroup::texture(uint32_t unit, const TextureView& view, const Sampler* sampler) {
    // A texture entry keeps the view's texture name in `name` and the sampler name, or 0, in
    // `sampler`. Its offset and size go unused.
    entries_.push_back({Kind::texture, unit, view.texture, sampler != nullptr ? sampler->name() : 0, 0, 0});
    return *this;
}

void BindGroup::bind() const {
    for (const Entry& entry : entries_) {
        switch (entry.kind) {
            case Kind::uniform:
                glBindBufferRange(GL_UNIFORM_BUFFER, entry.binding, entry.name, static_cast<GLintptr>(entry.offset),
                                  static_cast<GLsizeiptr>(entry.size));
                break;
            case Kind::storage:
                glBindBufferRange(GL_SHADER_STORAGE_BUFFER, entry.binding, entry.name,
                                  static_cast<GLintptr>(entry.offset), static_cast<GLsizeiptr>(entry.size));
                break;
            case Kind::texture:
                glBindTextureUnit(entry.binding, entry.name);
                // Binding sampler 0 leaves the unit using the texture's own sampling parameters.
                glBindSampler(entry.binding, entry.sampler);
                break;
        }
    }
}

}  // namespace qz::gpu
