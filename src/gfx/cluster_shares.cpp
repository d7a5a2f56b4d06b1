#include "gfx/cluster_shares.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <optional>

#include "gfx/light_clusters.h"
#include "gfx/scene_arrays.h"

namespace qz {

namespace {

using Point = std::array<double, 3>;

double distance_between(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// World points from a screen position and a view depth: the rows of the
// view-projection that give clip x, y and w, solved for the point. None
// when they do not determine one (w the same everywhere).
class DepthUnprojection {
public:
    static std::optional<DepthUnprojection> from(std::span<const float, 16> m) {
        // Rows x, y and w without their translation (column-major input).
        const double a[3][3] = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}, {m[3], m[7], m[11]}};
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
        DepthUnprojection result;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // The inverse is the adjugate over the determinant.
                const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                result.inverse_[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
            }
        }
        result.offset_ = {m[12], m[13], m[15]};
        return result;
    }

    Point point(double screen_x, double screen_y, double depth) const {
        const double b[3] = {screen_x * depth - offset_[0], screen_y * depth - offset_[1], depth - offset_[2]};
        Point p{};
        for (int r = 0; r < 3; ++r) p[r] = inverse_[r][0] * b[0] + inverse_[r][1] * b[1] + inverse_[r][2] * b[2];
        return p;
    }

private:
    double inverse_[3][3]{};
    std::array<double, 3> offset_{};
};

// A sphere around one cell's frustum piece.
struct CellBounds {
    Point centre{};
    double radius = 0;
};

// The view depth where a slice begins; slice 0 begins at the camera.
double slice_start(uint32_t slice) {
    return slice == 0 ? 0.0 : 0.5 * std::exp(static_cast<double>(slice) / cluster_depth_factor);
}

CellBounds cell_bounds(const DepthUnprojection& unproject, uint32_t cell) {
    const uint32_t x = cell % cluster_columns;
    const uint32_t y = (cell / cluster_columns) % cluster_rows;
    const uint32_t z = cell / (cluster_columns * cluster_rows);
    const double xs[2] = {2.0 * x / cluster_columns - 1.0, 2.0 * (x + 1) / cluster_columns - 1.0};
    // Rows count down from the top, where screen y is 1.
    const double ys[2] = {1.0 - 2.0 * y / cluster_rows, 1.0 - 2.0 * (y + 1) / cluster_rows};
    const double depths[2] = {slice_start(z), slice_start(z + 1)};
    std::array<Point, 8> corners;
    CellBounds bounds;
    for (uint32_t k = 0; k < 8; ++k) {
        corners[k] = unproject.point(xs[k & 1], ys[(k >> 1) & 1], depths[k >> 2]);
        for (int i = 0; i < 3; ++i) bounds.centre[i] += corners[k][i] / 8.0;
    }
    for (const Point& corner : corners) bounds.radius = std::max(bounds.radius, distance_between(corner, bounds.centre));
    return bounds;
}

// What ranks the lamps of a cut cell, read once per build.
struct LampWeight {
    float x = 0, y = 0, z = 0;
    float colour_sum = 0;
    float decay = 2;
    float cut_off = 0;
};

std::vector<LampWeight> lamp_weights(std::span<const float> lamps) {
    std::vector<LampWeight> weights(lamps.size() / lamp_record_floats);
    for (size_t i = 0; i < weights.size(); ++i) {
        const float* lamp = &lamps[i * lamp_record_floats];
        weights[i] = {lamp[lamp_slot::position],
                      lamp[lamp_slot::position + 1],
                      lamp[lamp_slot::position + 2],
                      lamp[lamp_slot::color] + lamp[lamp_slot::color + 1] + lamp[lamp_slot::color + 2],
                      lamp[lamp_slot::decay],
                      lamp[lamp_slot::distance]};
    }
    return weights;
}

// A lamp's light at a cell as the scene shader weighs it, spot cones aside:
// colour sum × distance falloff at the cell's middle, × the cut-off window
// at the point of the cell's sphere nearest the lamp (so that a lamp that
// reaches only the cell's edge still counts). Never negative or NaN.
float lamp_light_at(const LampWeight& lamp, const CellBounds& bounds) {
    const float dx = lamp.x - static_cast<float>(bounds.centre[0]);
    const float dy = lamp.y - static_cast<float>(bounds.centre[1]);
    const float dz = lamp.z - static_cast<float>(bounds.centre[2]);
    const float squared = dx * dx + dy * dy + dz * dz;
    float power = squared;
    if (lamp.decay != 2.0f) {
        if (lamp.decay == 0.0f) power = 1.0f;
        else if (squared > 0.0f) power = std::pow(squared, 0.5f * lamp.decay);
        else power = lamp.decay > 0.0f ? 0.0f : 3.4e38f;
    }
    // Comparisons rather than fmax, which is a library call here.
    float light = lamp.colour_sum / (power > 0.01f ? power : 0.01f);
    if (lamp.cut_off > 0.0f) {
        const float gap = std::sqrt(squared) - static_cast<float>(bounds.radius);
        const float r = (gap > 0.0f ? gap : 0.0f) / lamp.cut_off;
        const float q = std::clamp(1.0f - r * r * r * r, 0.0f, 1.0f);
        light *= q * q;
    }
    return light > 0.0f ? light : 0.0f;
}

// The same share for every cell, the largest with which the lists fit the
// budget, and one more for the first cells cut while room is left.
std::vector<uint32_t> cell_shares(const std::vector<std::vector<uint32_t>>& lists, uint32_t budget) {
    auto used = [&](size_t share) {
        uint64_t sum = 0;
        for (const std::vector<uint32_t>& list : lists) sum += std::min(list.size(), share);
        return sum;
    };
    size_t low = 0, high = 0;
    for (const std::vector<uint32_t>& list : lists) high = std::max(high, list.size());
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (used(middle) <= budget) low = middle;
        else high = middle - 1;
    }
    uint64_t room = budget - used(low);
    std::vector<uint32_t> shares(lists.size());
    for (size_t c = 0; c < lists.size(); ++c) {
        size_t share = std::min(lists[c].size(), low);
        if (lists[c].size() > low && room > 0) {
            ++share;
            --room;
        }
        shares[c] = static_cast<uint32_t>(share);
    }
    return shares;
}

// Scratch memory of the cuts, kept across cells.
struct CutScratch {
    std::vector<uint64_t> keys;        // per list entry
    std::vector<uint64_t> candidates;  // for least_of_greatest
    uint64_t last_least = 0;           // the least key the last cut kept
};

// Keeps the `share` lamps of the list that light the cell most (of lamps
// that light it equally, the first), in ascending order. Each entry's key
// is the light's bits (a float that is not negative orders as its bits do)
// over the inverted lamp index, so keys are distinct. The last cell's
// least kept key is the guess: neighbouring cells are lit alike.
void keep_brightest(std::vector<uint32_t>& list, uint32_t share, const CellBounds& bounds,
                    std::span<const LampWeight> weights, CutScratch& scratch) {
    scratch.keys.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const auto light = std::bit_cast<uint32_t>(lamp_light_at(weights[list[i]], bounds));
        scratch.keys[i] = uint64_t{light} << 32 | (UINT32_MAX - list[i]);
    }
    const uint64_t least = least_of_greatest(scratch.keys, share, scratch.last_least, scratch.candidates);
    scratch.last_least = least;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        list[kept] = list[i];
        kept += scratch.keys[i] >= least;
    }
    list.resize(kept);
}

}  // namespace

uint64_t least_of_greatest(std::span<const uint64_t> keys, size_t count, uint64_t guess,
                           std::vector<uint64_t>& scratch) {
    size_t above = 0;
    uint64_t least_above = UINT64_MAX;
    for (uint64_t key : keys) {
        above += key >= guess;
        least_above = std::min(least_above, key >= guess ? key : UINT64_MAX);
    }
    if (above == count) return least_above;
    // The keys on the side of the guess where the answer lies, gathered
    // without branches; of those below it, the count - above greatest.
    const bool too_many = above > count;
    scratch.resize(keys.size());
    size_t gathered = 0;
    for (uint64_t key : keys) {
        scratch[gathered] = key;
        gathered += (key >= guess) == too_many;
    }
    scratch.resize(gathered);
    const size_t wanted = too_many ? count : count - above;
    std::nth_element(scratch.begin(), scratch.begin() + (wanted - 1), scratch.end(), std::greater<>());
    return scratch[wanted - 1];
}

void share_cluster_indices(std::vector<std::vector<uint32_t>>& lists, std::span<const float, 16> view_proj,
                           std::span<const float> lamps, uint32_t budget) {
    const std::vector<uint32_t> shares = cell_shares(lists, budget);
    const std::optional<DepthUnprojection> unproject = DepthUnprojection::from(view_proj);
    const std::vector<LampWeight> weights = lamp_weights(lamps);
    CutScratch scratch;
    for (uint32_t c = 0; c < lists.size(); ++c) {
        std::vector<uint32_t>& list = lists[c];
        if (list.size() <= shares[c]) continue;
        if (unproject && shares[c] > 0) keep_brightest(list, shares[c], cell_bounds(*unproject, c), weights, scratch);
        else list.resize(shares[c]);
    }
}

}  // namespace qz
