/*
 * Reads the voxel store for meshing. chunk_span clamps a chunk's x and z range to the world,
 * vox_stored_layers counts the layers that hold bytes, and read_vox_row copies a row, padding it
 * with zeros. VoxSlab::fill copies a box of cells, the chunk plus margin on every side, into
 * blocks_, with air outside the world, then writes the overrides in. Each overridden cell keeps
 * its store byte and level in a list sorted by index, which stored() and level() search.
 */
#include "vox/vox_slab.h"

#include <algorithm>
#include <cstring>

#include "vox/vox_faces.h"

namespace qz {

ChunkSpan chunk_span(const VoxWorld& world, int32_t cx, int32_t cz) {
    // Widened to 64 bits so that cx * 16 cannot overflow for large cx.
    const int64_t x0 = int64_t{cx} * chunk_side;
    const int64_t z0 = int64_t{cz} * chunk_side;
    const int64_t size = world.size;
    // With size 40 and cx = 2 the x range is 32 to 40, cut from 48.
    return {std::max<int64_t>(x0, 0), std::min<int64_t>(x0 + chunk_side, size), std::max<int64_t>(z0, 0),
            std::min<int64_t>(z0 + chunk_side, size)};
}

uint64_t vox_stored_layers(const VoxWorld& world) {
    const uint64_t layer = uint64_t{world.size} * world.size;
    if (layer == 0) return 0;
    // A partial last layer counts: size 4 (16 cells per layer) and length 40 give 3 layers, never
    // more than height.
    const uint64_t layers = world.length / layer + (world.length % layer != 0 ? 1 : 0);
    return std::min<uint64_t>(layers, world.height);
}

void read_vox_row(const VoxWorld& world, uint64_t y, uint64_t z, uint64_t x_begin, uint64_t x_end, uint8_t* out) {
    const size_t count = static_cast<size_t>(x_end - x_begin);
    const uint64_t start = vox_cell_index(world, x_begin, y, z);
    size_t present = 0;
    // Cells past the store's length, including a start past it, read as 0.
    if (start < world.length) {
        present = static_cast<size_t>(std::min<uint64_t>(count, world.length - start));
        std::memcpy(out, world.data() + start, present);
    }
    std::memset(out + present, 0, count - present);
}

void VoxSlab::fill(const VoxWorld& world, const VoxOverrides& overrides, int64_t x0, int64_t z0, int64_t y_begin,
                   int64_t y_end) {
    // Origins move back by margin so neighbours of the chunk's edge cells have slab indices.
    x_origin_ = x0 - margin;
    z_origin_ = z0 - margin;
    y_origin_ = y_begin - margin;
    const int64_t layers = (y_end - y_begin) + 2 * margin;
    blocks_.resize(static_cast<size_t>(layers) * stride_y);

    // Every cell is written once: the store's bytes where the world and the
    // buffer have them, air elsewhere.
    const int64_t size = world.size;
    const int64_t x_first = std::max<int64_t>(x_origin_, 0);
    const int64_t x_last = std::min<int64_t>(x_origin_ + span, size);
    const int64_t z_first = std::max<int64_t>(z_origin_, 0);
    const int64_t z_last = std::min<int64_t>(z_origin_ + span, size);
    const int64_t y_first = std::max<int64_t>(y_origin_, 0);
    // Bounded by the stored layers, not the height, so layers with no bytes become air.
    const int64_t y_last = std::min<int64_t>(y_origin_ + layers, static_cast<int64_t>(vox_stored_layers(world)));
    for (int64_t y = y_origin_; y < y_origin_ + layers; ++y) {
        uint8_t* layer = &blocks_[index(x_origin_, y, z_origin_)];
        // The whole layer is zeroed when it lies outside the stored layers or the world has no x
        // overlap.
        if (y < y_first || y >= y_last || x_first >= x_last) {
            std::memset(layer, 0, stride_y);
            continue;
        }
        for (int64_t z = z_origin_; z < z_origin_ + span; ++z) {
            uint8_t* out = layer + static_cast<size_t>(z - z_origin_) * stride_z;
            if (z < z_first || z >= z_last) {
                std::memset(out, 0, span);
                continue;
            }
            // The parts of the row left and right of the world are zeroed; the middle comes from
            // the store.
            std::memset(out, 0, static_cast<size_t>(x_first - x_origin_));
            std::memset(out + (x_last - x_origin_), 0, static_cast<size_t>(x_origin_ + span - x_last));
            const auto row_y = static_cast<uint64_t>(y), row_z = static_cast<uint64_t>(z);
            const auto from = static_cast<uint64_t>(x_first), to = static_cast<uint64_t>(x_last);
            read_vox_row(world, row_y, row_z, from, to, out + (x_first - x_origin_));
        }
    }

    overridden_.clear();
    if (overrides.empty() || size == 0) return;
    const auto usize = static_cast<uint64_t>(size);
    for (const VoxOverride& entry : overrides) {
        // The cell index taken apart again; indices past the world name no cell.
        const int64_t x = static_cast<int64_t>(entry.cell % usize);
        const uint64_t rest = entry.cell / usize;
        const int64_t z = static_cast<int64_t>(rest % usize);
        const uint64_t y = rest / usize;
        if (y >= world.height) continue;
        const auto cell_y = static_cast<int64_t>(y);
        // Overrides outside the slab's box, margin included, do not change this mesh.
        if (x < x_origin_ || x >= x_origin_ + span || z < z_origin_ || z >= z_origin_ + span ||
            cell_y < y_origin_ || cell_y >= y_origin_ + layers) {
            continue;
        }
        const size_t at = index(x, cell_y, z);
        // The byte before writing: a second override of a cell records the first override's block,
        // which the merge below drops.
        overridden_.push_back({at, blocks_[at], entry.level});
        blocks_[at] = entry.block;
    }
    // One entry per cell: the store's block from the first override of the
    // cell (taken before any changed it), the level from the last.
    std::stable_sort(overridden_.begin(), overridden_.end(),
                     [](const Overridden& a, const Overridden& b) { return a.index < b.index; });
    size_t kept = 0;
    for (size_t i = 0; i < overridden_.size(); ++i) {
        // After the stable sort equal indices are adjacent and in input order, so the last level
        // wins.
        if (kept > 0 && overridden_[kept - 1].index == overridden_[i].index) {
            overridden_[kept - 1].level = overridden_[i].level;
        } else {
            overridden_[kept++] = overridden_[i];
        }
    }
    overridden_.resize(kept);
}

const VoxSlab::Overridden* VoxSlab::overridden(size_t index) const {
    // Binary search that relies on overridden_ being sorted by index and holding one entry per
    // cell.
    const auto found = std::lower_bound(overridden_.begin(), overridden_.end(), index,
                                        [](const Overridden& entry, size_t at) { return entry.index < at; });
    return found != overridden_.end() && found->index == index ? &*found : nullptr;
}

uint8_t VoxSlab::stored(size_t index) const {
    const Overridden* entry = overridden(index);
    return entry ? entry->stored : blocks_[index];
}

float VoxSlab::level(size_t index) const {
    const Overridden* entry = overridden(index);
    // Cells without an override take the default water level.
    return entry ? entry->level : vox_default_water_level;
}

}  // namespace qz
