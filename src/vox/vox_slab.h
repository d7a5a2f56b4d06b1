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
uint64_t vox_cell_index(const VoxWorld& world, uint64_t x, uint64_t y, uint64_t z);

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
    // The store's block, before overrides.
    uint8_t stored(size_t index) const { return stored_.empty() ? blocks_[index] : stored_[index]; }
    // The override's water level, 0.88 for a cell without one.
    float level(size_t index) const;

private:
    int64_t x_origin_ = 0;
    int64_t z_origin_ = 0;
    int64_t y_origin_ = 0;
    std::vector<uint8_t> blocks_;
    std::vector<uint8_t> stored_;  // empty when no override applies
    std::vector<float> levels_;    // empty when no override applies
};

}  // namespace qz
