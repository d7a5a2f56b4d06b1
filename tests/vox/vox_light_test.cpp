#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "vox_test_world.h"

namespace qz {
namespace {

using test::MeshBytes;
using test::MeshPart;
using test::TestWorld;

constexpr uint8_t stone = 1, lamp = 2, glow_stone = 3, grass = 4;

// Light of a cell's face (face order: top, bottom, +x, -x, +z, -z) in the
// first sub-mesh; -1 when the face is not there.
float face_light(const MeshBytes& mesh, int face, float x, float y, float z) {
    const MeshPart& part = mesh.parts[part_solid];
    const auto first = test::find_quad(part, test::face_quad(face, x, y, z));
    return first ? part.lights[*first] : -1.0f;
}

// Solid stone three layers deep with a corridor along x at y = 1, z = 5,
// closed at both ends; a lamp at its west end.
TestWorld corridor_world() {
    TestWorld w(32, 4);
    w.block(stone, vox_opaque);
    w.block(lamp, vox_emitter);
    w.block(glow_stone, vox_opaque | vox_emitter);
    w.block(grass, vox_cross);
    w.fill_layers(0, 3, stone);
    for (uint32_t x = 1; x <= 14; ++x) w.set(x, 1, 5, 0);
    w.set(1, 1, 5, lamp);
    return w;
}

// The light of the floor's top face under corridor cell x.
float floor_light(const MeshBytes& mesh, uint32_t x) { return face_light(mesh, 0, static_cast<float>(x), 0, 5); }

TEST(VoxLight, FallsByOneLevelPerStepAlongACorridor) {
    const TestWorld w = corridor_world();
    const MeshBytes mesh = w.mesh(0, 0);
    EXPECT_EQ(floor_light(mesh, 1), 1.0f) << "the lamp's own cell";
    for (uint32_t x = 2; x <= 14; ++x) {
        const int steps = static_cast<int>(x) - 1;
        const float expected = steps < 7 ? static_cast<float>(7 - steps) / 7.0f : 0.0f;
        EXPECT_EQ(floor_light(mesh, x), expected) << "front cell " << steps << " steps from the lamp";
    }
    EXPECT_EQ(floor_light(mesh, 7), 1.0f / 7.0f);
    EXPECT_EQ(floor_light(mesh, 8), 0.0f);
    // The ceiling's bottom face over x = 3 sees the same front cell as the floor.
    EXPECT_EQ(face_light(mesh, 1, 3, 2, 5), 5.0f / 7.0f);
    // The lamp is a full emitter block: all its faces are fully lit.
    EXPECT_EQ(face_light(mesh, 2, 1, 1, 5), 1.0f) << "the lamp's +x face";
}

TEST(VoxLight, DoesNotPassOpaqueCells) {
    TestWorld w = corridor_world();
    w.set(4, 1, 5, stone);
    const MeshBytes mesh = w.mesh(0, 0);
    EXPECT_EQ(floor_light(mesh, 3), 5.0f / 7.0f);
    EXPECT_EQ(floor_light(mesh, 5), 0.0f) << "behind the wall";
}

TEST(VoxLight, AnOpaqueEmitterInTheWallLightsTheCorridor) {
    TestWorld w = corridor_world();
    w.set(1, 1, 5, 0);
    w.set(0, 1, 5, glow_stone);
    const MeshBytes mesh = w.mesh(0, 0);
    EXPECT_EQ(floor_light(mesh, 1), 6.0f / 7.0f);
    EXPECT_EQ(floor_light(mesh, 6), 1.0f / 7.0f);
}

TEST(VoxLight, SeedsNeedAnEmitterInTheStoreAndInTheOverride) {
    const TestWorld w = corridor_world();
    const uint32_t lamp_cell = w.cell(1, 1, 5);
    const std::vector<uint32_t> cells{lamp_cell};
    const std::vector<uint32_t> to_stone{stone}, to_glow{glow_stone};
    EXPECT_EQ(floor_light(w.mesh(0, 0, &cells, &to_stone), 2), 0.0f) << "overridden by a non-emitter";
    EXPECT_EQ(floor_light(w.mesh(0, 0, &cells, &to_glow), 2), 6.0f / 7.0f) << "another emitter";

    TestWorld unlit = corridor_world();
    unlit.set(1, 1, 5, 0);
    const std::vector<uint32_t> to_lamp{lamp};
    const MeshBytes mesh = unlit.mesh(0, 0, &cells, &to_lamp);
    EXPECT_EQ(floor_light(mesh, 2), 0.0f) << "an emitter only in the override does not light";
    EXPECT_EQ(face_light(mesh, 2, 1, 1, 5), 1.0f) << "but is drawn fully lit";
}

TEST(VoxLight, CrossAndBoxBlocksTakeTheirOwnCellsLight) {
    TestWorld w = corridor_world();
    w.set(3, 1, 5, grass);
    w.block(5, 0);
    w.tables.boxes[5] = {VoxBox{0, 0, 0, 1, 0.5, 1}};
    w.set(4, 1, 5, 5);
    const MeshBytes mesh = w.mesh(0, 0);
    ASSERT_EQ(mesh.parts[part_cross].vertices(), 8u);
    for (float light : mesh.parts[part_cross].lights) EXPECT_EQ(light, 5.0f / 7.0f);
    const test::Quad box_top{{{4, 1.5f, 6}, {5, 1.5f, 6}, {5, 1.5f, 5}, {4, 1.5f, 5}}};
    const auto first = test::find_quad(mesh.parts[part_solid], box_top);
    ASSERT_TRUE(first);
    EXPECT_EQ(mesh.parts[part_solid].lights[*first], 4.0f / 7.0f) << "the box's top face";
}

TEST(VoxLight, ReachesAcrossChunkBordersFromEightCellsAway) {
    TestWorld w(64, 3);
    w.block(stone, vox_opaque);
    w.block(lamp, vox_emitter);
    w.fill_layers(0, 1, stone);
    w.set(12, 1, 20, lamp);  // in chunk (0, 1), four cells west of chunk (1, 1)
    const MeshBytes mesh = w.mesh(1, 1);
    EXPECT_EQ(face_light(mesh, 0, 16, 0, 20), 3.0f / 7.0f);
    EXPECT_EQ(face_light(mesh, 0, 18, 0, 20), 1.0f / 7.0f);
    EXPECT_EQ(face_light(mesh, 0, 19, 0, 20), 0.0f);
    EXPECT_TRUE(mesh.points.empty()) << "points are the chunk's own emitters";
}

}  // namespace
}  // namespace qz
