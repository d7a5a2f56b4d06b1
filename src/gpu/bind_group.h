#pragma once
// Bind groups: the resources a draw reads, bound to the binding points the
// shaders declare. GL has no bind group object; a group is the list of
// bindings that setting it makes. A WebGPU texture binding and its sampler
// binding share one GL texture unit, so they are one entry here.

#include <cstdint>
#include <vector>

#include "gpu/buffer.h"
#include "gpu/gl_name.h"
#include "gpu/texture.h"

namespace qz::gpu {

class BindGroup {
public:
    // A uniform block binding point; size 0 binds from offset to the end.
    BindGroup& uniform(uint32_t binding, const Buffer& buffer, uint64_t offset = 0, uint64_t size = 0);
    // A read-only shader storage binding point.
    BindGroup& storage(uint32_t binding, const Buffer& buffer, uint64_t offset = 0, uint64_t size = 0);
    // A texture unit with its sampler (no sampler: the texture's own state).
    BindGroup& texture(uint32_t unit, const TextureView& view, const Sampler* sampler);

    // Makes the bindings (render passes call it).
    void bind() const;

private:
    enum class Kind : uint8_t { uniform, storage, texture };
    struct Entry {
        Kind kind = Kind::uniform;
        uint32_t binding = 0;
        GlName name = 0;
        GlName sampler = 0;
        uint64_t offset = 0;
        uint64_t size = 0;
    };
    std::vector<Entry> entries_;
};

}  // namespace qz::gpu
