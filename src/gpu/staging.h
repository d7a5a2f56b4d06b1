#pragma once
// The staging area for texture uploads: persistently mapped upload buffers
// in fixed-size chunks that hand out aligned ranges. Before a submission the
// area is closed (a fence marks the chunks in use); after it, reopening
// returns the chunks whose fence has passed to the free list, so a range is
// never rewritten while the GPU may still read it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gpu/gl_name.h"
#include "gpu/texture.h"

namespace qz::gpu {

struct StagingRange {
    GlName buffer = 0;
    uint64_t offset = 0;
    std::span<std::byte> bytes;  // write the upload here
};

class StagingArea {
public:
    // Chunks are made as ranges need them: the first of `first_chunk`
    // bytes, each later one twice the largest so far, up to
    // `largest_chunk` (a range larger than that gets a chunk of its size).
    // Chunks made for one larger range, and chunks past `kept_bytes` of the
    // others in all (by default twice the largest chunk), are given back
    // once a frame no longer needs them (give_back_spare_chunks).
    explicit StagingArea(uint64_t first_chunk, uint64_t largest_chunk = 0, uint64_t kept_bytes = 0);
    StagingArea(const StagingArea&) = delete;
    StagingArea& operator=(const StagingArea&) = delete;

    // A range of size bytes whose offset is a multiple of alignment (a
    // power of two), from the smallest chunk with room; none when the area
    // is closed or size is 0.
    std::optional<StagingRange> allocate(uint64_t size, uint64_t alignment);
    // Copies rows from a range into a region of a texture.
    void copy_to_texture(const StagingRange& range, uint32_t bytes_per_row, Texture& texture, uint32_t x,
                         uint32_t y, uint32_t width, uint32_t height, uint32_t layer = 0);

    void close();
    void reopen();
    // Once per frame: the chunks that no range has come from since the last
    // call and that the GPU is done with are given back, the buffers and
    // their memory, when they were made for a range larger than the largest
    // chunk, or while the other chunks hold more than the kept bytes (the
    // largest go first). A huge upload thus leaves no huge buffer behind.
    void give_back_spare_chunks();

    size_t chunk_count() const { return chunks_.size(); }
    uint64_t chunk_size(size_t index) const { return chunks_[index]->size; }

private:
    struct Chunk {
        Chunk() = default;
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        ~Chunk();

        GlObject buffer;
        std::byte* mapped = nullptr;
        uint64_t size = 0;
        uint64_t used = 0;
        void* fence = nullptr;  // GLsync while the GPU may read the chunk
        bool recently_used = false;  // a range came from it since the last give_back_spare_chunks
    };
    Chunk* chunk_with_room(uint64_t size, uint64_t alignment);
    // Chunks whose fence has passed are free again.
    void free_passed_chunks();

    uint64_t first_chunk_;
    uint64_t largest_chunk_;
    uint64_t kept_bytes_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    bool open_ = true;
};

}  // namespace qz::gpu
