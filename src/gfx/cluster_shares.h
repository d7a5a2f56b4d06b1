#pragma once
// Sharing the cluster index buffer between the cells when their lamp lists
// hold more indices than it: every cell keeps a share of its lamps, the
// ones that light it most, instead of the last cells losing all of theirs.

#include <cstdint>
#include <span>
#include <vector>

namespace qz {

// Cuts the cells' lists (cell c = x + 16 × y + 144 × z, lamp indices in
// ascending order) so that they hold at most `budget` indices together.
// Every cell gets the same share, the largest that fits, and the first
// cells one more while room is left; a cell with no more lamps than its
// share keeps them all. A cut list keeps the lamps that give the most light
// within the cell's bounds (seen through `view_proj`), still in ascending
// order; when the view-projection gives no depth to place the cells in
// (an orthographic camera), it keeps its first lamps.
void share_cluster_indices(std::vector<std::vector<uint32_t>>& lists, std::span<const float, 16> view_proj,
                           std::span<const float> lamps, uint32_t budget);

// The least of the `count` greatest of distinct keys (0 < count ≤ their
// number), found from a guess of it: only the keys on the wrong side of
// the guess are ranked, so a close guess costs two passes.
uint64_t least_of_greatest(std::span<const uint64_t> keys, size_t count, uint64_t guess,
                           std::vector<uint64_t>& scratch);

}  // namespace qz
