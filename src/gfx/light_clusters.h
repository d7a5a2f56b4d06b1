#pragma once
// Light clusters: the frame's lamps sorted into a grid of 16 × 9 screen
// tiles by 24 depth slices, each cell listing the lamps whose range can
// reach into it, so that the scene shader loops over one cell's lamps
// instead of all of them. Built on the CPU from scratch every frame.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qz {

constexpr uint32_t cluster_columns = 16;
constexpr uint32_t cluster_rows = 9;
constexpr uint32_t cluster_slices = 24;
constexpr uint32_t cluster_cells = cluster_columns * cluster_rows * cluster_slices;  // 3456
// Lamp indices of all cells together; when the cells list more, each keeps
// a share of its lamps (cluster_shares.h).
constexpr uint32_t max_cluster_indices = 131072;
// 24 / ln 600: slices grow geometrically from 0.5 m to 300 m.
constexpr float cluster_depth_factor = 3.7517998f;

// The depth slice of a view depth: floor(ln(2 × max(d, 0.5)) × factor),
// 0 to 23; NaN gives 0.
uint32_t cluster_slice(float depth);

// The reach of one lamp record (16 floats): its cut-off distance when it
// has one, else where its light falls to a hundredth, at most 60 m.
float lamp_range(std::span<const float> lamp);

class LightClusters {
public:
    LightClusters();

    // Rebuilds the grid for a view-projection (16 floats, column-major) and
    // the frame's lamps (whole 16-float records only).
    void build(std::span<const float, 16> view_proj, std::span<const float> lamps);

    // (start, count) per cell, cell c = x + 16 × y + 144 × z: 6912 values.
    const std::vector<uint32_t>& cells() const { return cells_; }
    // Lamp indices, cell after cell; a single 0 when no lamp is listed, so
    // that the buffer write is never empty.
    const std::vector<uint32_t>& indices() const { return indices_; }
    // The lamps listed in one cell.
    std::span<const uint32_t> lamps_in(uint32_t x, uint32_t y, uint32_t z) const;

private:
    void add_lamp(uint32_t index, std::span<const float, 16> view_proj, std::span<const float> lamp);

    std::vector<std::vector<uint32_t>> lists_;  // per cell, kept between builds for their capacity
    std::vector<uint32_t> cells_;
    std::vector<uint32_t> indices_;
};

}  // namespace qz
