#include "gpu/staging.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "gpu/gl_format.h"

namespace qz::gpu {

namespace {

void delete_buffer(GlName name) { glDeleteBuffers(1, &name); }

uint64_t align_up(uint64_t value, uint64_t alignment) {
    if (alignment <= 1) return value;
    return (value + alignment - 1) & ~(alignment - 1);
}

}  // namespace

StagingArea::StagingArea(uint64_t first_chunk, uint64_t largest_chunk)
    : first_chunk_(std::max<uint64_t>(first_chunk, 256)), largest_chunk_(std::max(largest_chunk, first_chunk_)) {}

StagingArea::~StagingArea() {
    for (auto& chunk : chunks_) {
        if (chunk->fence != nullptr) glDeleteSync(static_cast<GLsync>(chunk->fence));
        if (chunk->mapped != nullptr) glUnmapNamedBuffer(chunk->buffer.name());
    }
}

StagingArea::Chunk* StagingArea::chunk_with_room(uint64_t size, uint64_t alignment) {
    for (auto& chunk : chunks_) {
        if (chunk->fence != nullptr) continue;
        if (align_up(chunk->used, alignment) + size <= chunk->size) return chunk.get();
    }
    uint64_t grown = first_chunk_;
    for (const auto& existing : chunks_) grown = std::max(grown, std::min(existing->size * 2, largest_chunk_));
    auto chunk = std::make_unique<Chunk>();
    chunk->size = std::max(grown, align_up(size, 256));
    GlName name = 0;
    glCreateBuffers(1, &name);
    chunk->buffer = GlObject(name, delete_buffer);
    GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glNamedBufferStorage(name, static_cast<GLsizeiptr>(chunk->size), nullptr, flags);
    chunk->mapped =
        static_cast<std::byte*>(glMapNamedBufferRange(name, 0, static_cast<GLsizeiptr>(chunk->size), flags));
    if (chunk->mapped == nullptr) return nullptr;
    chunks_.push_back(std::move(chunk));
    return chunks_.back().get();
}

std::optional<StagingRange> StagingArea::allocate(uint64_t size, uint64_t alignment) {
    if (!open_ || size == 0) return std::nullopt;
    Chunk* chunk = chunk_with_room(size, alignment);
    if (chunk == nullptr) return std::nullopt;
    uint64_t offset = align_up(chunk->used, alignment);
    chunk->used = offset + size;
    return StagingRange{chunk->buffer.name(), offset, std::span<std::byte>(chunk->mapped + offset, size)};
}

void StagingArea::copy_to_texture(const StagingRange& range, uint32_t bytes_per_row, Texture& texture, uint32_t x,
                                  uint32_t y, uint32_t width, uint32_t height, uint32_t layer) {
    uint32_t texel = bytes_per_texel(texture.format());
    if (width == 0 || height == 0 || bytes_per_row < width * texel || bytes_per_row % texel != 0) return;
    GlFormat format = gl_format(texture.format());
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, range.buffer);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytes_per_row / texel));
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(range.offset));
    if (texture.desc().array) {
        glTextureSubImage3D(texture.name(), 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLint>(layer),
                            static_cast<GLsizei>(width), static_cast<GLsizei>(height), 1, format.pixel_format,
                            format.pixel_type, offset);
    } else {
        glTextureSubImage2D(texture.name(), 0, static_cast<GLint>(x), static_cast<GLint>(y),
                            static_cast<GLsizei>(width), static_cast<GLsizei>(height), format.pixel_format,
                            format.pixel_type, offset);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

void StagingArea::close() {
    if (!open_) return;
    open_ = false;
    for (auto& chunk : chunks_) {
        if (chunk->used > 0 && chunk->fence == nullptr)
            chunk->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
}

void StagingArea::reopen() {
    open_ = true;
    for (auto& chunk : chunks_) {
        if (chunk->fence == nullptr) continue;
        auto fence = static_cast<GLsync>(chunk->fence);
        if (glClientWaitSync(fence, 0, 0) == GL_TIMEOUT_EXPIRED) continue;
        glDeleteSync(fence);
        chunk->fence = nullptr;
        chunk->used = 0;
    }
}

}  // namespace qz::gpu
