/*
 * Checks build_geometry, which takes native arguments in this order: id, positions, normals,
 * colours, indices, a two-float pair per vertex, tints and lamp values. It interleaves them into a
 * PendingGeometry of eleven floats per vertex and its indices. compute_vertex_normals is also
 * tested directly.
 */
#include <gtest/gtest.h>

#include "script/geometry_native.h"

namespace qz {
namespace {

// Slot layout: position 0–2, normal 3–5, colour 6–8, pair 9–10. i must be below vertices.size() /
// 11.
std::vector<float> vertex(const PendingGeometry& geometry, size_t i) {
    return {geometry.vertices.begin() + i * 11, geometry.vertices.begin() + i * 11 + 11};
}

// If the build fails, the test is marked failed and an empty geometry is returned, so the checks
// that follow fail instead of reading an empty optional.
PendingGeometry geometry_of(std::vector<BridgeValue> values) {
    auto geometry = build_geometry(NativeArgs(values));
    EXPECT_TRUE(geometry.has_value());
    return geometry.value_or(PendingGeometry{});
}

// Counter-clockwise from +z in the z = 0 plane, so its computed normal is 0, 0, 1.
const std::vector<float> triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

TEST(GeometryNative, InterleavesElevenFloatVerticesWithDefaults) {
    // 10 floats: the tenth is a partial vertex and ignored.
    std::vector<float> positions = triangle;
    positions.push_back(5);
    // Missing normals are computed and missing colours default to 1, 1, 1. The pair list covers
    // vertex 0 only, so vertex 2 gets 0, 0. Without indices, each three vertices form a triangle.
    const PendingGeometry geometry = geometry_of({7.0, positions, Undefined{}, Undefined{}, Undefined{},
                                                  std::vector<float>{0.5f, 0.25f}});
    EXPECT_EQ(geometry.id, 7u);
    ASSERT_EQ(geometry.vertices.size(), 33u);
    EXPECT_EQ(geometry.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(vertex(geometry, 0), (std::vector<float>{0, 0, 0, 0, 0, 1, 1, 1, 1, 0.5f, 0.25f}));
    EXPECT_EQ(vertex(geometry, 2), (std::vector<float>{0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0}));
}

TEST(GeometryNative, ShortNormalsAndColoursFallBackPerVertex) {
    // Vertex 2 lies beyond both lists, so it gets normal 0, 1, 0 rather than a computed one, and
    // colour 1, 1, 1.
    const PendingGeometry geometry = geometry_of({1.0, triangle, std::vector<float>{1, 0, 0},
                                                  std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}});
    EXPECT_EQ(vertex(geometry, 0), (std::vector<float>{0, 0, 0, 1, 0, 0, 0.1f, 0.2f, 0.3f, 0, 0}));
    EXPECT_EQ(vertex(geometry, 2), (std::vector<float>{0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0}));
}

TEST(GeometryNative, TintsTakeTheColourSlotWithLampValues) {
    const PendingGeometry geometry =
        geometry_of({1.0, triangle, Undefined{}, std::vector<float>(9, 0.5f), Undefined{}, Undefined{},
                     std::vector<float>{0.3f, 0.6f}, std::vector<float>{0.9f}});
    // With tints present, the colour slot holds tint, lamp value and 0, and the nine colours go
    // unused. Vertex 2, at offset 28 = 2 × 11 + 6, lies beyond both lists and gets 1, 0, 0.
    EXPECT_EQ(std::vector<float>(geometry.vertices.begin() + 6, geometry.vertices.begin() + 9),
              (std::vector<float>{0.3f, 0.9f, 0}));
    EXPECT_EQ(std::vector<float>(geometry.vertices.begin() + 28, geometry.vertices.begin() + 31),
              (std::vector<float>{1, 0, 0}));
}

TEST(GeometryNative, AnOutOfRangeIndexPrintsOnceAndDropsTheIndices) {
    testing::internal::CaptureStderr();
    const PendingGeometry geometry = geometry_of({9.0, triangle, Undefined{}, Undefined{},
                                                  std::vector<uint32_t>{0, 1, 5, 7, 8, 9}});
    // Indices 5, 7, 8 and 9 all lie past the three vertices, yet one line is printed. The index
    // list is emptied rather than replaced by consecutive triangles.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "геометрия 9: индекс за границей вершин\n");
    EXPECT_TRUE(geometry.indices.empty());
    EXPECT_EQ(vertex(geometry, 0)[3], 0.0f);  // computed over no triangles: zero normals
    EXPECT_EQ(vertex(geometry, 0)[5], 0.0f);
}

TEST(GeometryNative, PositionsMustBeAFloatList) {
    const std::vector<BridgeValue> values = {1.0, std::string("1,2,3")};
    EXPECT_FALSE(build_geometry(NativeArgs(values)).has_value());
    // A Uint16Array arrives as text, so the vertices are consecutive triangles.
    const PendingGeometry geometry = geometry_of({1.0, triangle, Undefined{}, Undefined{}, std::string("0,2,1")});
    EXPECT_EQ(geometry.indices, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(ComputeVertexNormals, AreaWeightedCounterClockwiseAndDegenerateSafe) {
    EXPECT_EQ(compute_vertex_normals(triangle, {0, 1, 2}), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    const std::vector<float> points = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Three coinciding points give zero normals rather than the result of normalizing a zero
    // vector.
    EXPECT_EQ(compute_vertex_normals(points, {0, 1, 2}), std::vector<float>(9, 0.0f));
    // A triangle with a vertex outside the positions and a trailing pair are skipped.
    EXPECT_EQ(compute_vertex_normals(triangle, {0, 1, 3, 0, 1}), std::vector<float>(9, 0.0f));
}

}  // namespace
}  // namespace qz
