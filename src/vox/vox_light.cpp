#include "vox/vox_light.h"

#include <algorithm>
#include <array>

#include "vox/vox_faces.h"

namespace qz {

void VoxLight::flood(const VoxWorld& world, const VoxTables& tables, const VoxSlab& slab, int64_t x0, int64_t z0,
                     int64_t y_begin, int64_t y_end) {
    constexpr int64_t span = VoxSlab::span;
    const int64_t reach = vox_full_light;
    x_origin_ = x0 - VoxSlab::margin;
    z_origin_ = z0 - VoxSlab::margin;
    y_first_ = std::max<int64_t>(y_begin - reach, 0);
    y_last_ = std::min<int64_t>(y_end + reach, world.height);
    const int64_t layers = std::max<int64_t>(y_last_ - y_first_, 0);
    grid_.assign(static_cast<size_t>(layers) * VoxSlab::stride_y, 0);
    queue_.clear();
    if (layers == 0) return;

    // The slab cache holds the same x and z box; only its first layer differs.
    const size_t slab_offset = slab.index(x_origin_, y_first_, z_origin_);

    const BlockFinder emitters(tables, vox_emitter);
    if (!emitters.any()) return;
    const BlockFinder stops(tables, vox_opaque);

    // Only the light of the cells the mesher reads matters: the chunk's
    // columns with one cell around them, in the slab's layers and one beyond.
    // A cell d steps from them passes on light only above level d, so the
    // seeds and the flood keep to those cells.
    const int64_t read_x0 = x0 - 1 - x_origin_, read_x1 = x0 + 16 - x_origin_;
    const int64_t read_z0 = z0 - 1 - z_origin_, read_z1 = z0 + 16 - z_origin_;
    const int64_t read_y0 = y_begin - 1 - y_first_, read_y1 = y_end - y_first_;
    const auto outside = [](int64_t c, int64_t low, int64_t high) {
        return c < low ? low - c : c > high ? c - high : int64_t{0};
    };

    // Seeds: emitters of the store whose override, if any, is an emitter too.
    const int64_t x_first = std::max<int64_t>(x_origin_, 0) - x_origin_;
    const int64_t x_last = std::min<int64_t>(x_origin_ + span, world.size) - x_origin_;
    const int64_t z_first = std::max<int64_t>(z_origin_, 0) - z_origin_;
    const int64_t z_last = std::min<int64_t>(z_origin_ + span, world.size) - z_origin_;
    const int64_t seed_last = std::min<int64_t>(y_last_, static_cast<int64_t>(vox_stored_layers(world))) - y_first_;
    const uint8_t* blocks = slab.blocks() + slab_offset;
    for (int64_t y = 0; y < seed_last; ++y) {
        for (int64_t z = z_first; z < z_last; ++z) {
            // The x cells of this row close enough to pass light on.
            const int64_t room = reach - 1 - outside(y, read_y0, read_y1) - outside(z, read_z0, read_z1);
            if (room < 0) continue;
            const int64_t from = std::max(x_first, read_x0 - room), to = std::min(x_last, read_x1 + room + 1);
            if (from >= to) continue;
            const auto first = static_cast<uint32_t>(span * z + span * span * y + from);
            emitters.scan(blocks + first, static_cast<size_t>(to - from), [&](size_t i) {
                const auto at = static_cast<uint32_t>(first + i);
                if (!emitters.contains(slab.stored(slab_offset + at)) || grid_[at] == vox_full_light) return;
                grid_[at] = vox_full_light;
                queue_.push_back({at, vox_full_light});
            });
        }
    }

    // Each cell's steps from the read cells along each axis.
    std::array<uint8_t, span> away_x{}, away_z{};
    for (int64_t c = 0; c < span; ++c) {
        away_x[static_cast<size_t>(c)] = static_cast<uint8_t>(std::min<int64_t>(outside(c, read_x0, read_x1), 255));
        away_z[static_cast<size_t>(c)] = static_cast<uint8_t>(std::min<int64_t>(outside(c, read_z0, read_z1), 255));
    }
    away_y_.resize(static_cast<size_t>(layers));
    for (int64_t c = 0; c < layers; ++c)
        away_y_[static_cast<size_t>(c)] = static_cast<uint8_t>(std::min<int64_t>(outside(c, read_y0, read_y1), 255));

    // Flood in queue order; neighbours +x, -x, +y, -y, +z, -z.
    const auto last_layer = static_cast<uint32_t>(layers - 1);
    for (size_t head = 0; head < queue_.size(); ++head) {
        const Entry entry = queue_[head];
        if (entry.level < 2) continue;
        const uint32_t at = entry.index;
        const uint32_t lx = at % span;
        const uint32_t lz = (at / span) % span;
        const uint32_t ly = at / (span * span);
        const auto next_level = static_cast<uint8_t>(entry.level - 1);
        const auto visit = [&](uint32_t neighbour, uint32_t nx, uint32_t ny, uint32_t nz) {
            if (stops.contains(blocks[neighbour]) || grid_[neighbour] >= next_level) return;
            if (away_x[nx] + away_y_[ny] + away_z[nz] >= next_level) return;
            grid_[neighbour] = next_level;
            queue_.push_back({neighbour, next_level});
        };
        if (lx + 1 < span) visit(at + 1, lx + 1, ly, lz);
        if (lx > 0) visit(at - 1, lx - 1, ly, lz);
        if (ly < last_layer) visit(at + span * span, lx, ly + 1, lz);
        if (ly > 0) visit(at - span * span, lx, ly - 1, lz);
        if (lz + 1 < span) visit(at + span, lx, ly, lz + 1);
        if (lz > 0) visit(at - span, lx, ly, lz - 1);
    }
}

}  // namespace qz
