#include "gpu/buffer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace qz::gpu {

namespace {
void delete_buffer(GlName name) { glDeleteBuffers(1, &name); }
}  // namespace

Buffer::Buffer(const BufferDesc& desc) : size_(desc.size) {
    GlName name = 0;
    glCreateBuffers(1, &name);
    object_ = GlObject(name, delete_buffer);
    // Immutable storage of at least one byte (GL refuses size 0); dynamic so
    // that queue writes can replace its contents.
    GLbitfield flags = GL_DYNAMIC_STORAGE_BIT;
    if ((desc.usage & buffer_map_read) != 0) flags |= GL_MAP_READ_BIT;
    glNamedBufferStorage(name, static_cast<GLsizeiptr>(std::max<uint64_t>(desc.size, 4)), nullptr, flags);
    if (desc.label != nullptr)
        glObjectLabel(GL_BUFFER, name, static_cast<GLsizei>(std::strlen(desc.label)), desc.label);
}

void Buffer::write(uint64_t offset, std::span<const std::byte> bytes) {
    if (!object_ || offset >= size_ || bytes.empty()) return;
    uint64_t count = std::min<uint64_t>(bytes.size(), size_ - offset);
    glNamedBufferSubData(object_.name(), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(count),
                         bytes.data());
}

}  // namespace qz::gpu
