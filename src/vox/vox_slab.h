#pragma once
// Reading the voxel store safely, the chunk's columns, and the block cache
// the mesher works on: the effective blocks (overrides applied) of a box of
// cells around a chunk, x and z over the chunk and 8 cells on each side, y
// over a slab of layers and 8 on each side. Cells outside the world, and cells past a capped
// buffer, read as block 0.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vox/vox_mesh.h"
#include "vox/vox_world.h"

namespace qz {

inline constexpr int64_t chunk_side = 16;

// The columns of a chunk that lie inside the world (chunk coordinates times
// 16 in 64 bits, so no chunk number overflows).
struct ChunkSpan {
    int64_t x_first = 0, x_last = 0, z_first = 0, z_last = 0;
    bool empty() const { return x_first >= x_last || z_first >= z_last; }
};
ChunkSpan chunk_span(const VoxWorld& world, int32_t cx, int32_t cz);

// Layers that hold at least one byte of the buffer; the scans of the store
// stop there, since the layers above do not exist.
uint64_t vox_stored_layers(const VoxWorld& world);

// x + size * (z + size * y) for a cell inside the world, saturated.
inline uint64_t vox_cell_index(const VoxWorld& world, uint64_t x, uint64_t y, uint64_t z) {
    const uint64_t size = world.size;
    const uint64_t in_layer = x + size * z;  // below size * size for a cell inside the world
    uint64_t below = 0;
    uint64_t index = 0;
    if (__builtin_mul_overflow(size * size, y, &below) || __builtin_add_overflow(below, in_layer, &index)) {
        return UINT64_MAX;
    }
    return index;
}

// The stored bytes of cells x_begin..x_end - 1 of row (y, z) where they lie,
// when the buffer holds them all; null when it does not (read_vox_row then
// reads them). The row must lie inside the world.
inline const uint8_t* stored_vox_row(const VoxWorld& world, uint64_t y, uint64_t z, uint64_t x_begin,
                                     uint64_t x_end) {
    const uint64_t start = vox_cell_index(world, x_begin, y, z);
    if (start > world.length || x_end - x_begin > world.length - start) return nullptr;
    return world.data() + start;
}

// Copies the stored bytes of cells x_begin..x_end - 1 of row (y, z) to out;
// bytes past the buffer become 0. The row must lie inside the world.
void read_vox_row(const VoxWorld& world, uint64_t y, uint64_t z, uint64_t x_begin, uint64_t x_end, uint8_t* out);

class VoxSlab {
public:
    static constexpr int64_t margin = 8;
    static constexpr int64_t span = 16 + 2 * margin;
    static constexpr size_t stride_x = 1;
    static constexpr size_t stride_z = span;
    static constexpr size_t stride_y = span * span;

    // Fills the cache for the chunk whose first cell is (x0, z0) and the
    // layers y_begin..y_end - 1 (plus the margin on each side).
    void fill(const VoxWorld& world, const VoxOverrides& overrides, int64_t x0, int64_t z0, int64_t y_begin,
              int64_t y_end);

    // Index of a cell of the box (world coordinates).
    size_t index(int64_t x, int64_t y, int64_t z) const {
        return static_cast<size_t>((x - x_origin_) + span * ((z - z_origin_) + span * (y - y_origin_)));
    }
    uint8_t block(size_t index) const { return blocks_[index]; }
    // The whole cache, in index order.
    const uint8_t* blocks() const { return blocks_.data(); }
    // The store's block, before overrides.
    uint8_t stored(size_t index) const;
    // The override's water level, 0.88 for a cell without one.
    float level(size_t index) const;

private:
    int64_t x_origin_ = 0;
    int64_t z_origin_ = 0;
    int64_t y_origin_ = 0;
    // The cells that overrides changed, by index: what the store holds
    // there and the last override's water level.
    struct Overridden {
        size_t index;
        uint8_t stored;
        float level;
    };
    const Overridden* overridden(size_t index) const;

    std::vector<uint8_t> blocks_;
    std::vector<Overridden> overridden_;  // sorted by index, one per cell
};

}  // namespace qz
