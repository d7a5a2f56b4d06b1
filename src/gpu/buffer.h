#pragma once
// GPU buffers. WebGPU's usage flags only document intent in GL (any buffer
// can be bound anywhere); they are kept so that the code reads like its
// WebGPU counterpart and so that storage is chosen for what the buffer does.

#include <cstdint>
#include <span>
#include <string>

#include "gpu/gl_name.h"

namespace qz::gpu {

enum BufferUsage : uint32_t {
    buffer_vertex = 1,
    buffer_index = 2,
    buffer_uniform = 4,
    buffer_storage = 8,
    buffer_copy_dst = 16,
    buffer_map_read = 32,
};

struct BufferDesc {
    uint64_t size = 0;
    uint32_t usage = 0;
    const char* label = nullptr;
};

class Buffer {
public:
    Buffer() = default;
    explicit Buffer(const BufferDesc& desc);

    uint64_t size() const { return size_; }
    GlName name() const { return object_.name(); }
    explicit operator bool() const { return static_cast<bool>(object_); }

    // Queue write: bytes at an offset; a write past the end is cut off.
    void write(uint64_t offset, std::span<const std::byte> bytes);
    template <class T>
    void write(uint64_t offset, std::span<const T> values) {
        write(offset, std::as_bytes(values));
    }

private:
    GlObject object_;
    uint64_t size_ = 0;
};

}  // namespace qz::gpu
