// The CPU cluster builder: which cells list which lamps, for cameras
// looking down -z from the origin (perspective, 90° and square, or
// orthographic), the depth slices, lamp ranges and the index cap.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <compare>
#include <set>
#include <vector>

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

TEST(LightClusters, TheIndexCapKeepsTheEarlyCellsAndTheirFirstLamps) {
    // 1000 lamps over the whole screen of slice 2 (cells 288 to 431): 144000
    // entries, cut at 131072 = 131 × 1000 + 72.
    std::vector<Lamp> lamps(1000, Lamp{{0, 0, 0}, 2});
    LightClusters clusters = built(orthographic(), lamps);
    const std::vector<uint32_t>& cells = clusters.cells();
    EXPECT_EQ(clusters.indices().size(), max_cluster_indices);
    for (uint32_t c = 288; c < 419; ++c) ASSERT_EQ(cells[2 * c + 1], 1000u) << c;
    EXPECT_EQ(cells[2 * 419], 131000u);
    EXPECT_EQ(cells[2 * 419 + 1], 72u);
    std::span<const uint32_t> cut = clusters.lamps_in(419 % 16, (419 / 16) % 9, 2);
    EXPECT_EQ(cut.front(), 0u);
    EXPECT_EQ(cut.back(), 71u);
    for (uint32_t c = 420; c < cluster_cells; ++c) ASSERT_EQ(cells[2 * c + 1], 0u) << c;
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
