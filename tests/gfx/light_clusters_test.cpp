// The CPU cluster builder: which cells list which lamps, for cameras
// looking down -z from the origin (perspective, 90° and square, or
// orthographic), the depth slices, lamp ranges and the index cap.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <compare>
#include <functional>
#include <set>
#include <vector>

#include "gfx/cluster_shares.h"
#include "gfx/light_clusters.h"

namespace qz {
namespace {

using Matrix = std::array<float, 16>;

// Only the rows that clustering reads matter: x, y and w (w = -z).
Matrix perspective_90() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0}; }
Matrix orthographic() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}; }

struct Lamp {
    std::array<float, 3> position{0, 0, 0};
    float distance = 0;
    std::array<float, 3> colour{1, 1, 1};
    float decay = 2;
};

std::vector<float> lamp_records(const std::vector<Lamp>& lamps) {
    std::vector<float> floats;
    for (const Lamp& lamp : lamps) {
        floats.insert(floats.end(), {lamp.position[0], lamp.position[1], lamp.position[2], lamp.distance,
                                     lamp.colour[0], lamp.colour[1], lamp.colour[2], lamp.decay, 0, 0, 0, -2, 0, 0,
                                     0, 0});
    }
    return floats;
}

struct Cell {
    uint32_t x, y, z;
    auto operator<=>(const Cell&) const = default;
};

// The cells that list at least one lamp.
std::set<Cell> listed_cells(const LightClusters& clusters) {
    std::set<Cell> cells;
    for (uint32_t z = 0; z < cluster_slices; ++z)
        for (uint32_t y = 0; y < cluster_rows; ++y)
            for (uint32_t x = 0; x < cluster_columns; ++x)
                if (!clusters.lamps_in(x, y, z).empty()) cells.insert({x, y, z});
    return cells;
}

LightClusters built(const Matrix& view_proj, const std::vector<Lamp>& lamps) {
    LightClusters clusters;
    const std::vector<float> records = lamp_records(lamps);
    clusters.build(view_proj, records);
    return clusters;
}

TEST(LightClusters, DepthSlicesGrowGeometricallyFromHalfAMetreTo300) {
    struct Case {
        float depth;
        uint32_t slice;
    };
    const Case cases[] = {{0.5f, 0},  {0.2f, 0},       {-5.0f, 0},      {1.0f, 2},  {10.0f, 11},
                          {299.0f, 23}, {1e9f, 23},    {NAN, 0},        {INFINITY, 23}};
    for (const Case& c : cases) EXPECT_EQ(cluster_slice(c.depth), c.slice) << c.depth;
}

TEST(LightClusters, ARangeIsTheCutOffOrWhereTheLightFallsToAHundredth) {
    struct Case {
        Lamp lamp;
        float range;
    };
    const Case cases[] = {
        {{{0, 0, 0}, 0, {1, 1, 1}, 2}, 17.320508f},       // 300^(1/2)
        {{{0, 0, 0}, 0, {1, 1, 1}, 0}, 60.0f},            // decay 0 counts as 0.5: 300^2, capped
        {{{0, 0, 0}, 0, {0.01f, 0.01f, 0.01f}, 2}, 1.7320508f},
        {{{0, 0, 0}, 10, {1, 1, 1}, 2}, 10.0f},           // the cut-off distance
        {{{0, 0, 0}, 0, {1, 1, 1}, NAN}, 60.0f},
    };
    for (const Case& c : cases) {
        const std::vector<float> record = lamp_records({c.lamp});
        EXPECT_NEAR(lamp_range(record), c.range, 1e-4f) << c.lamp.decay << " " << c.lamp.distance;
    }
}

TEST(LightClusters, ALampBesideTheScreenIsListedInTheEdgeTilesOnly) {
    // Right of the screen: every corner at x / w > 1, w from 9 to 11.
    std::set<Cell> right = listed_cells(built(perspective_90(), {{{20, 0, -10}, 1}}));
    ASSERT_FALSE(right.empty());
    for (const Cell& cell : right) {
        EXPECT_EQ(cell.x, 15u);
        EXPECT_GE(cell.z, cluster_slice(9));
        EXPECT_LE(cell.z, cluster_slice(11));
    }
    // Above it: the top row.
    std::set<Cell> above = listed_cells(built(perspective_90(), {{{0, 20, -10}, 1}}));
    ASSERT_FALSE(above.empty());
    for (const Cell& cell : above) EXPECT_EQ(cell.y, 0u);
}

TEST(LightClusters, ALampAtTheCameraIsListedInEveryTileOfItsSlices) {
    // Corners at w -1 and 1: slices 0 to slice(1) = 2, the whole screen.
    LightClusters clusters = built(perspective_90(), {{{0, 0, 0}, 1}});
    EXPECT_EQ(listed_cells(clusters).size(), 3u * cluster_columns * cluster_rows);
    for (uint32_t z = 0; z <= 2; ++z)
        for (uint32_t y = 0; y < cluster_rows; ++y)
            for (uint32_t x = 0; x < cluster_columns; ++x) ASSERT_EQ(clusters.lamps_in(x, y, z).size(), 1u);
}

TEST(LightClusters, WithAnOrthographicCameraEveryLampIsInSliceTwo) {
    // Screen x and y from -0.5 to 0.5: columns 4 to 12, rows 2 to 6.
    std::set<Cell> cells = listed_cells(built(orthographic(), {{{0, 0, 0}, 0.5f}}));
    std::set<Cell> expected;
    for (uint32_t y = 2; y <= 6; ++y)
        for (uint32_t x = 4; x <= 12; ++x) expected.insert({x, y, 2});
    EXPECT_EQ(cells, expected);
}

TEST(LightClusters, LampsThatReachNoCellAreListedNowhere) {
    const std::vector<Lamp> lamps = {
        {{0, 0, -5}, 1, {0, 0, 0}},        // black
        {{0, 0, -5}, 1, {1, -2, 0.5f}},    // negative sum
        {{0, 0, -5}, 1, {NAN, 1, 1}},      // NaN colour
        {{NAN, 0, -5}, 1},                 // NaN position
        {{0, 0, 10}, 1},                   // behind the camera
        {{0, 0, -400}, 1},                 // beyond 300 m
    };
    LightClusters clusters = built(perspective_90(), lamps);
    for (uint32_t value : clusters.cells()) ASSERT_EQ(value, 0u);
    EXPECT_EQ(clusters.indices(), std::vector<uint32_t>{0});
}

TEST(LightClusters, PastTheIndexCapEveryCellKeepsAnEqualShare) {
    // 1000 lamps over the whole screen of slice 2 (cells 288 to 431): 144000
    // entries. 131072 = 144 × 910 + 32: each cell keeps 910 lamps, the
    // first 32 one more. An orthographic camera gives the cells no depth to
    // rank lamps by, so they keep their first lamps.
    std::vector<Lamp> lamps(1000, Lamp{{0, 0, 0}, 2});
    LightClusters clusters = built(orthographic(), lamps);
    EXPECT_EQ(clusters.indices().size(), max_cluster_indices);
    for (uint32_t c = 288; c < 432; ++c) {
        std::span<const uint32_t> kept = clusters.lamps_in(c % 16, (c / 16) % 9, 2);
        ASSERT_EQ(kept.size(), c < 320 ? 911u : 910u) << c;
        EXPECT_EQ(kept.front(), 0u);
        EXPECT_EQ(kept.back(), kept.size() - 1);
    }
}

TEST(LightClusters, PastTheIndexCapACellKeepsTheLampsThatLightItMost) {
    // 300 lamps in a row 10 m ahead, x from -15 to 14.9, each reaching the
    // camera: all listed on the whole screen of slices 0 to 14, 648000
    // entries. 131072 = 2160 × 60 + 1472: each cell keeps 60 or 61 lamps.
    std::vector<Lamp> lamps;
    for (int i = 0; i < 300; ++i) lamps.push_back({{-15.0f + 0.1f * static_cast<float>(i), 0, -10}, 12});
    LightClusters clusters = built(perspective_90(), lamps);
    EXPECT_EQ(clusters.indices().size(), max_cluster_indices);
    for (uint32_t z = 0; z <= 14; ++z)
        for (uint32_t y = 0; y < cluster_rows; ++y)
            for (uint32_t x = 0; x < cluster_columns; ++x) ASSERT_GE(clusters.lamps_in(x, y, z).size(), 60u);

    // The cells at the lamps' depth (slice 11, 9.4 to 12.2 m) at the left
    // and right edges of the screen's middle row, around x = ∓10.1: each
    // keeps the run of lamps nearest it, in order.
    struct Case {
        uint32_t column;
        uint32_t nearest;  // the lamp nearest the cell's middle
    };
    for (Case c : {Case{0, 49}, Case{15, 251}}) {
        std::span<const uint32_t> kept = clusters.lamps_in(c.column, 4, 11);
        ASSERT_EQ(kept.size(), 60u);
        for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i], kept[i - 1] + 1) << c.column;
        EXPECT_LE(kept.front(), c.nearest - 20) << c.column;
        EXPECT_GE(kept.back(), c.nearest + 20) << c.column;
    }
}

TEST(LightClusters, TheLeastOfTheGreatestKeysIsTheSameWhateverTheGuess) {
    // 200 distinct keys in a scrambled order, against a full sort.
    std::vector<uint64_t> keys;
    for (uint64_t i = 0; i < 200; ++i) keys.push_back((i * 7919) % 1009 * 1000 + i);
    std::vector<uint64_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    std::vector<uint64_t> scratch;
    for (size_t count : {size_t{1}, size_t{37}, size_t{100}, size_t{199}, size_t{200}}) {
        for (uint64_t guess : {uint64_t{0}, sorted[count - 1], sorted[count - 1] + 1, sorted[count / 2] , sorted[199],
                               uint64_t{5000}, UINT64_MAX}) {
            EXPECT_EQ(least_of_greatest(keys, count, guess, scratch), sorted[count - 1])
                << count << " from " << guess;
        }
    }
}

TEST(LightClusters, ARebuildForgetsTheLastFramesLamps) {
    LightClusters clusters;
    const std::vector<float> one = lamp_records({{{0, 0, 0}, 0.5f}});
    clusters.build(orthographic(), one);
    ASSERT_FALSE(listed_cells(clusters).empty());
    clusters.build(orthographic(), {});
    EXPECT_TRUE(listed_cells(clusters).empty());
    // A trailing partial record is not a lamp.
    clusters.build(orthographic(), std::span<const float>(one).first(15));
    EXPECT_TRUE(listed_cells(clusters).empty());
}

}  // namespace
}  // namespace qz
