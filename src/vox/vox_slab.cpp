#include "vox/vox_slab.h"

#include <algorithm>
#include <cstring>

#include "vox/vox_faces.h"

namespace qz {

ChunkSpan chunk_span(const VoxWorld& world, int32_t cx, int32_t cz) {
    const int64_t x0 = int64_t{cx} * chunk_side;
    const int64_t z0 = int64_t{cz} * chunk_side;
    const int64_t size = world.size;
    return {std::max<int64_t>(x0, 0), std::min<int64_t>(x0 + chunk_side, size), std::max<int64_t>(z0, 0),
            std::min<int64_t>(z0 + chunk_side, size)};
}

uint64_t vox_stored_layers(const VoxWorld& world) {
    const uint64_t layer = uint64_t{world.size} * world.size;
    if (layer == 0) return 0;
    const uint64_t layers = world.length / layer + (world.length % layer != 0 ? 1 : 0);
    return std::min<uint64_t>(layers, world.height);
}

uint64_t vox_cell_index(const VoxWorld& world, uint64_t x, uint64_t y, uint64_t z) {
    const uint64_t size = world.size;
    const uint64_t in_layer = x + size * z;  // below size * size for a cell inside the world
    uint64_t below = 0;
    uint64_t index = 0;
    if (__builtin_mul_overflow(size * size, y, &below) || __builtin_add_overflow(below, in_layer, &index)) {
        return UINT64_MAX;
    }
    return index;
}

void read_vox_row(const VoxWorld& world, uint64_t y, uint64_t z, uint64_t x_begin, uint64_t x_end, uint8_t* out) {
    const size_t count = static_cast<size_t>(x_end - x_begin);
    const uint64_t start = vox_cell_index(world, x_begin, y, z);
    size_t present = 0;
    if (start < world.length) {
        present = static_cast<size_t>(std::min<uint64_t>(count, world.length - start));
        std::memcpy(out, world.data() + start, present);
    }
    std::memset(out + present, 0, count - present);
}

void VoxSlab::fill(const VoxWorld& world, const VoxOverrides& overrides, int64_t x0, int64_t z0, int64_t y_begin,
                   int64_t y_end) {
    x_origin_ = x0 - margin;
    z_origin_ = z0 - margin;
    y_origin_ = y_begin - margin;
    const int64_t layers = (y_end - y_begin) + 2 * margin;
    blocks_.assign(static_cast<size_t>(layers) * stride_y, 0);

    const int64_t size = world.size;
    const int64_t x_first = std::max<int64_t>(x_origin_, 0);
    const int64_t x_last = std::min<int64_t>(x_origin_ + span, size);
    const int64_t z_first = std::max<int64_t>(z_origin_, 0);
    const int64_t z_last = std::min<int64_t>(z_origin_ + span, size);
    const int64_t y_first = std::max<int64_t>(y_origin_, 0);
    const int64_t y_last = std::min<int64_t>(y_origin_ + layers, static_cast<int64_t>(vox_stored_layers(world)));
    if (x_first < x_last) {
        for (int64_t y = y_first; y < y_last; ++y) {
            for (int64_t z = z_first; z < z_last; ++z) {
                read_vox_row(world, static_cast<uint64_t>(y), static_cast<uint64_t>(z), static_cast<uint64_t>(x_first),
                             static_cast<uint64_t>(x_last), &blocks_[index(x_first, y, z)]);
            }
        }
    }

    stored_.clear();
    levels_.clear();
    if (overrides.empty() || size == 0) return;
    stored_ = blocks_;
    levels_.assign(blocks_.size(), vox_default_water_level);
    const auto usize = static_cast<uint64_t>(size);
    for (const VoxOverride& entry : overrides) {
        // The cell index taken apart again; indices past the world name no cell.
        const int64_t x = static_cast<int64_t>(entry.cell % usize);
        const uint64_t rest = entry.cell / usize;
        const int64_t z = static_cast<int64_t>(rest % usize);
        const uint64_t y = rest / usize;
        if (y >= world.height) continue;
        const auto cell_y = static_cast<int64_t>(y);
        if (x < x_origin_ || x >= x_origin_ + span || z < z_origin_ || z >= z_origin_ + span ||
            cell_y < y_origin_ || cell_y >= y_origin_ + layers) {
            continue;
        }
        const size_t at = index(x, cell_y, z);
        blocks_[at] = entry.block;
        levels_[at] = entry.level;
    }
}

float VoxSlab::level(size_t index) const { return levels_.empty() ? vox_default_water_level : levels_[index]; }

}  // namespace qz
