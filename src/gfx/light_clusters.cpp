#include "gfx/light_clusters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/cluster_shares.h"
#include "gfx/scene_arrays.h"

namespace qz {

namespace {

// Corners with a clip w at or below this are treated as at the camera.
constexpr float near_limit = 0.25f;
constexpr float far_limit = 300.0f;
constexpr float max_unlimited_range = 60.0f;

// A float floored and converted to a cell index: NaN and negatives give 0,
// anything at or past `top` (infinity included) gives `top`.
uint32_t cell_index(float value, uint32_t top) {
    const float floored = std::floor(value);
    if (!(floored > 0.0f)) return 0;
    if (floored >= static_cast<float>(top)) return top;
    return static_cast<uint32_t>(floored);
}

}  // namespace

uint32_t cluster_slice(float depth) {
    return cell_index(std::log(2.0f * std::fmax(depth, 0.5f)) * cluster_depth_factor, cluster_slices - 1);
}

float lamp_range(std::span<const float> lamp) {
    const float distance = lamp[lamp_slot::distance];
    if (distance > 0.0f) return distance;
    const float sum = lamp[lamp_slot::color] + lamp[lamp_slot::color + 1] + lamp[lamp_slot::color + 2];
    const float range = std::pow(100.0f * sum, 1.0f / std::fmax(lamp[lamp_slot::decay], 0.5f));
    // fmin keeps 60 when the power is NaN.
    return std::fmin(range, max_unlimited_range);
}

LightClusters::LightClusters() : lists_(cluster_cells), cells_(2 * size_t{cluster_cells}, 0), indices_{0} {}

void LightClusters::build(std::span<const float, 16> view_proj, std::span<const float> lamps) {
    for (std::vector<uint32_t>& list : lists_) list.clear();
    const size_t records = lamps.size() / lamp_record_floats;
    for (size_t i = 0; i < records; ++i)
        add_lamp(static_cast<uint32_t>(i), view_proj, lamps.subspan(i * lamp_record_floats, lamp_record_floats));

    // More entries than the index buffer holds: every cell keeps a share of
    // the lamps that light it most, rather than the last cells none.
    size_t entries = 0;
    for (const std::vector<uint32_t>& list : lists_) entries += list.size();
    if (entries > max_cluster_indices) share_cluster_indices(lists_, view_proj, lamps, max_cluster_indices);

    // Flatten, cell after cell.
    indices_.clear();
    for (uint32_t c = 0; c < cluster_cells; ++c) {
        const std::vector<uint32_t>& list = lists_[c];
        cells_[2 * c] = static_cast<uint32_t>(indices_.size());
        cells_[2 * c + 1] = static_cast<uint32_t>(list.size());
        indices_.insert(indices_.end(), list.begin(), list.end());
    }
    if (indices_.empty()) indices_.push_back(0);
}

void LightClusters::add_lamp(uint32_t index, std::span<const float, 16> m, std::span<const float> lamp) {
    // Black, negative and NaN colours light nothing.
    const float sum = lamp[lamp_slot::color] + lamp[lamp_slot::color + 1] + lamp[lamp_slot::color + 2];
    if (!(std::fmax(sum, 0.0f) > 0.0f)) return;
    const float range = lamp_range(lamp);
    const float px = lamp[lamp_slot::position], py = lamp[lamp_slot::position + 1],
                pz = lamp[lamp_slot::position + 2];

    // The eight corners of the cube position ± range, projected; NaN
    // values are ignored by fmin and fmax.
    float w_min = std::numeric_limits<float>::max();
    float w_max = -std::numeric_limits<float>::max();
    float min_x = 1.0f, min_y = 1.0f, max_x = -1.0f, max_y = -1.0f;
    bool any_near = false;
    for (uint32_t k = 0; k < 8; ++k) {
        const float x = (k & 1) ? px + range : px - range;
        const float y = (k & 2) ? py + range : py - range;
        const float z = (k & 4) ? pz + range : pz - range;
        const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
        w_min = std::fmin(w_min, w);
        w_max = std::fmax(w_max, w);
        if (w <= near_limit) {
            any_near = true;
            continue;
        }
        const float sx = (m[0] * x + m[4] * y + m[8] * z + m[12]) / w;
        const float sy = (m[1] * x + m[5] * y + m[9] * z + m[13]) / w;
        min_x = std::fmin(min_x, sx);
        max_x = std::fmax(max_x, sx);
        min_y = std::fmin(min_y, sy);
        max_y = std::fmax(max_y, sy);
    }
    // Wholly behind the near limit, or wholly beyond the last slice.
    if (w_max < near_limit || w_min > far_limit) return;
    // A cube that reaches the camera covers the whole screen of its slices.
    if (any_near) {
        min_x = min_y = -1.0f;
        max_x = max_y = 1.0f;
    }

    const float columns = static_cast<float>(cluster_columns);
    const float rows = static_cast<float>(cluster_rows);
    const uint32_t x0 = cell_index((std::fmax(min_x, -1.0f) * 0.5f + 0.5f) * columns, cluster_columns - 1);
    const uint32_t x1 = cell_index((std::fmin(max_x, 1.0f) * 0.5f + 0.5f) * columns, cluster_columns - 1);
    // Screen y points up; rows count down from the top.
    const uint32_t y0 = cell_index((0.5f - std::fmin(max_y, 1.0f) * 0.5f) * rows, cluster_rows - 1);
    const uint32_t y1 = cell_index((0.5f - std::fmax(min_y, -1.0f) * 0.5f) * rows, cluster_rows - 1);
    const uint32_t z0 = cluster_slice(w_min);
    const uint32_t z1 = cluster_slice(w_max);
    for (uint32_t z = z0; z <= z1; ++z)
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x)
                lists_[x + cluster_columns * y + cluster_columns * cluster_rows * z].push_back(index);
}

std::span<const uint32_t> LightClusters::lamps_in(uint32_t x, uint32_t y, uint32_t z) const {
    const uint32_t c = x + cluster_columns * y + cluster_columns * cluster_rows * z;
    if (c >= cluster_cells) return {};
    return std::span<const uint32_t>(indices_).subspan(cells_[2 * c], cells_[2 * c + 1]);
}

}  // namespace qz
