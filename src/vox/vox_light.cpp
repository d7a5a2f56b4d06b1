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

    // Seeds: emitters of the store whose override, if any, is an emitter too.
    const int64_t x_first = std::max<int64_t>(x_origin_, 0);
    const int64_t x_last = std::min<int64_t>(x_origin_ + span, world.size);
    const int64_t z_first = std::max<int64_t>(z_origin_, 0);
    const int64_t z_last = std::min<int64_t>(z_origin_ + span, world.size);
    const int64_t seed_last = std::min<int64_t>(y_last_, static_cast<int64_t>(vox_stored_layers(world)));
    for (int64_t y = y_first_; y < seed_last; ++y) {
        for (int64_t z = z_first; z < z_last; ++z) {
            for (int64_t x = x_first; x < x_last; ++x) {
                const auto at = static_cast<uint32_t>((x - x_origin_) + span * (z - z_origin_) +
                                                      span * span * (y - y_first_));
                const size_t cached = slab_offset + at;
                if (!tables.has(slab.stored(cached), vox_emitter) || !tables.has(slab.block(cached), vox_emitter)) {
                    continue;
                }
                if (grid_[at] == vox_full_light) continue;
                grid_[at] = vox_full_light;
                queue_.push_back({at, vox_full_light});
            }
        }
    }

    // Flood in queue order; neighbours +x, -x, +y, -y, +z, -z.
    const auto last_layer = static_cast<uint32_t>(layers - 1);
    for (size_t head = 0; head < queue_.size(); ++head) {
        const Entry entry = queue_[head];
        if (entry.level < 2) continue;
        const uint32_t at = entry.index;
        const uint32_t lx = at % span;
        const uint32_t lz = (at / span) % span;
        const uint32_t ly = at / (span * span);
        const std::array<bool, 6> open{lx + 1 < span, lx > 0, ly < last_layer, ly > 0, lz + 1 < span, lz > 0};
        constexpr std::array<int64_t, 6> steps{1, -1, span * span, -span * span, span, -span};
        const auto next_level = static_cast<uint8_t>(entry.level - 1);
        for (size_t d = 0; d < 6; ++d) {
            if (!open[d]) continue;
            const auto neighbour = static_cast<uint32_t>(at + steps[d]);
            if (tables.has(slab.block(slab_offset + neighbour), vox_opaque)) continue;
            if (grid_[neighbour] >= next_level) continue;
            grid_[neighbour] = next_level;
            queue_.push_back({neighbour, next_level});
        }
    }
}

}  // namespace qz
