/*
 * Hands out CPU-writable ranges of persistently mapped GPU buffers for uploads, in chunks that
 * grow from first_chunk toward largest_chunk. allocate bumps a chunk's used offset, and it refuses
 * while the area is closed. close fences every chunk written since its last reset; reopen and
 * give_back_spare_chunks poll those fences and reset the chunks whose fences have passed. A fenced
 * chunk takes no new ranges until its fence signals, so data the GPU may still read is not
 * overwritten. give_back_spare_chunks also deletes idle chunks beyond the kept bytes.
 */
#include "gpu/staging.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "gpu/gl_format.h"

namespace qz::gpu {

namespace {

void delete_buffer(GlName name) { glDeleteBuffers(1, &name); }

uint64_t align_up(uint64_t value, uint64_t alignment) {
    if (alignment <= 1) return value;
    // The mask arithmetic needs a power-of-two alignment; for example, 13 aligned to 8 is
    // (13+7)&~7 = 16. Alignments of 0 and 1 return the value unchanged.
    return (value + alignment - 1) & ~(alignment - 1);
}

}  // namespace

// The first chunk is at least 256 bytes and the largest is never below the first. kept_bytes 0
// means twice the largest chunk, so a largest chunk of 1 MiB keeps up to 2 MiB.
StagingArea::StagingArea(uint64_t first_chunk, uint64_t largest_chunk, uint64_t kept_bytes)
    : first_chunk_(std::max<uint64_t>(first_chunk, 256)),
      largest_chunk_(std::max(largest_chunk, first_chunk_)),
      kept_bytes_(kept_bytes > 0 ? kept_bytes : 2 * largest_chunk_) {}

// Member destructors run after this body, so the fence is deleted and the buffer unmapped before
// the buffer's name is deleted.
StagingArea::Chunk::~Chunk() {
    if (fence != nullptr) glDeleteSync(static_cast<GLsync>(fence));
    if (mapped != nullptr) glUnmapNamedBuffer(buffer.name());
}

StagingArea::Chunk* StagingArea::chunk_with_room(uint64_t size, uint64_t alignment) {
    // The smallest chunk with room; a chunk made for a range larger than
    // the largest chunk takes only such ranges. Larger chunks are thus left
    // idle, to be given back, rather than kept busy by small ranges.
    Chunk* roomy = nullptr;
    for (auto& chunk : chunks_) {
        // Fenced chunks may still be read by the GPU, so they are skipped until free_passed_chunks
        // clears their fence.
        if (chunk->fence != nullptr || align_up(chunk->used, alignment) + size > chunk->size) continue;
        if (chunk->size > largest_chunk_ && size <= largest_chunk_) continue;
        if (roomy == nullptr || chunk->size < roomy->size) roomy = chunk.get();
    }
    if (roomy != nullptr) return roomy;
    // A new chunk doubles the biggest existing one, capped at largest_chunk_; with first_chunk 256
    // and chunks of 256 and 512, the next is 1024.
    uint64_t grown = first_chunk_;
    for (const auto& existing : chunks_) grown = std::max(grown, std::min(existing->size * 2, largest_chunk_));
    auto chunk = std::make_unique<Chunk>();
    // A range bigger than that gets a chunk of its own size rounded up to 256; for example, 5000
    // bytes gives 5120, and if that exceeds largest_chunk_ the chunk is reserved for such ranges.
    chunk->size = std::max(grown, align_up(size, 256));
    GlName name = 0;
    glCreateBuffers(1, &name);
    chunk->buffer = GlObject(name, delete_buffer);
    // Persistent coherent mapping keeps the pointer valid for the chunk's lifetime and makes CPU
    // writes visible to the GPU without explicit flushes.
    GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glNamedBufferStorage(name, static_cast<GLsizeiptr>(chunk->size), nullptr, flags);
    chunk->mapped =
        static_cast<std::byte*>(glMapNamedBufferRange(name, 0, static_cast<GLsizeiptr>(chunk->size), flags));
    // On a failed map, the chunk and its buffer are destroyed on return, and the caller gets no
    // range.
    if (chunk->mapped == nullptr) return nullptr;
    chunks_.push_back(std::move(chunk));
    return chunks_.back().get();
}

std::optional<StagingRange> StagingArea::allocate(uint64_t size, uint64_t alignment) {
    if (!open_ || size == 0) return std::nullopt;
    Chunk* chunk = chunk_with_room(size, alignment);
    if (chunk == nullptr) return std::nullopt;
    uint64_t offset = align_up(chunk->used, alignment);
    // Ranges are only appended; their space comes back when the whole chunk is reset after its
    // fence passes.
    chunk->used = offset + size;
    // The recently_used flag shields the chunk from the next give_back_spare_chunks.
    chunk->recently_used = true;
    return StagingRange{chunk->buffer.name(), offset, std::span<std::byte>(chunk->mapped + offset, size)};
}

void StagingArea::copy_to_texture(const StagingRange& range, uint32_t bytes_per_row, Texture& texture, uint32_t x,
                                  uint32_t y, uint32_t width, uint32_t height, uint32_t layer) {
    uint32_t texel = bytes_per_texel(texture.format());
    // Rows must hold at least width texels and a whole number of texels, because GL counts row
    // length in texels; RGBA8 with 512-byte rows gives a row length of 128.
    if (width == 0 || height == 0 || bytes_per_row < width * texel || bytes_per_row % texel != 0) return;
    GlFormat format = gl_format(texture.format());
    // With a pixel-unpack buffer bound, the last argument of the upload calls is a byte offset
    // into that buffer rather than a pointer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, range.buffer);
    // Alignment 1 lets the row length alone set the row pitch.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytes_per_row / texel));
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(range.offset));
    // Array textures take one layer as a depth-1 slice at layer; others ignore layer.
    if (texture.desc().array) {
        glTextureSubImage3D(texture.name(), 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLint>(layer),
                            static_cast<GLsizei>(width), static_cast<GLsizei>(height), 1, format.pixel_format,
                            format.pixel_type, offset);
    } else {
        glTextureSubImage2D(texture.name(), 0, static_cast<GLint>(x), static_cast<GLint>(y),
                            static_cast<GLsizei>(width), static_cast<GLsizei>(height), format.pixel_format,
                            format.pixel_type, offset);
    }
    // Resetting the row length and unbinding return both to their defaults for later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

void StagingArea::close() {
    if (!open_) return;
    open_ = false;
    for (auto& chunk : chunks_) {
        // Only chunks written since their last reset get a fence; the fence marks the point after
        // every command issued so far.
        if (chunk->used > 0 && chunk->fence == nullptr)
            chunk->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
}

void StagingArea::reopen() {
    open_ = true;
    free_passed_chunks();
}

void StagingArea::free_passed_chunks() {
    for (auto& chunk : chunks_) {
        if (chunk->fence == nullptr) continue;
        auto fence = static_cast<GLsync>(chunk->fence);
        // A zero timeout polls without blocking; a chunk whose fence has not signalled stays busy
        // until a later call.
        if (glClientWaitSync(fence, 0, 0) == GL_TIMEOUT_EXPIRED) continue;
        glDeleteSync(fence);
        chunk->fence = nullptr;
        // The whole chunk becomes free at once, so it can take ranges again from offset 0.
        chunk->used = 0;
    }
}

void StagingArea::give_back_spare_chunks() {
    if (!open_) return;
    free_passed_chunks();
    // Chunks made for one larger range go once idle; the others count
    // towards the kept bytes.
    uint64_t kept = 0;
    std::vector<Chunk*> idle;
    for (auto& chunk : chunks_) {
        const bool oversized = chunk->size > largest_chunk_;
        if (!oversized) kept += chunk->size;
        // A chunk is idle when it was untouched since the previous call, is unfenced and is empty.
        // Every flag is reset here, so a chunk must sit unused for a whole interval between two
        // calls to qualify.
        if (!chunk->recently_used && chunk->fence == nullptr && chunk->used == 0) idle.push_back(chunk.get());
        chunk->recently_used = false;
    }
    // Largest first, so the fewest chunks are freed to fall to kept_bytes.
    std::sort(idle.begin(), idle.end(), [](const Chunk* a, const Chunk* b) { return a->size > b->size; });
    std::vector<const Chunk*> spare;
    for (const Chunk* chunk : idle) {
        const bool oversized = chunk->size > largest_chunk_;
        // With 3 MiB kept against a 2 MiB limit and idle chunks of 1 MiB and 512 KiB, the 1 MiB
        // chunk goes, leaving 2 MiB, and the 512 KiB chunk stays.
        if (!oversized && kept <= kept_bytes_) continue;
        spare.push_back(chunk);
        if (!oversized) kept -= chunk->size;
    }
    // Erasing a chunk's unique_ptr runs its destructor, which unmaps the buffer and deletes it.
    std::erase_if(chunks_, [&](const std::unique_ptr<Chunk>& chunk) {
        return std::find(spare.begin(), spare.end(), chunk.get()) != spare.end();
    });
}

}  // namespace qz::gpu
