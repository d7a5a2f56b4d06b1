#pragma once
// Block light around a chunk: emitters are level 7, and light spreads one
// level down per step through cells that are not opaque, in the order of a
// queue seeded with every emitter. The grid covers x and z over the chunk
// and 8 cells on each side, and only the layers one slab can see: the slab
// plus the light's reach of 7 layers each way.

#include <cstdint>
#include <vector>

#include "vox/vox_slab.h"
#include "vox/vox_tables.h"
#include "vox/vox_world.h"

namespace qz {

class VoxLight {
public:
    // Seeds and floods for the slab of layers y_begin..y_end - 1 of the
    // chunk whose first cell is (x0, z0); the slab cache must hold them.
    void flood(const VoxWorld& world, const VoxTables& tables, const VoxSlab& slab, int64_t x0, int64_t z0,
               int64_t y_begin, int64_t y_end);

    // Level 0 to 7 of a cell with x and z within 8 cells of the chunk; 0 for
    // layers outside the grid.
    uint8_t level(int64_t x, int64_t y, int64_t z) const {
        if (y < y_first_ || y >= y_last_) return 0;
        return grid_[static_cast<size_t>(x - x_origin_) + VoxSlab::stride_z * static_cast<size_t>(z - z_origin_) +
                     VoxSlab::stride_y * static_cast<size_t>(y - y_first_)];
    }

private:
    struct Entry {
        uint32_t index;
        uint8_t level;
    };

    int64_t x_origin_ = 0;
    int64_t z_origin_ = 0;
    int64_t y_first_ = 0;
    int64_t y_last_ = 0;
    std::vector<uint8_t> grid_;
    std::vector<Entry> queue_;
    std::vector<uint8_t> away_y_;  // per layer, steps from the read layers
};

}  // namespace qz
