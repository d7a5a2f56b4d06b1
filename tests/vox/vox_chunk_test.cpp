#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "vox_test_world.h"

namespace qz {
namespace {

using test::MeshBytes;
using test::MeshPart;
using test::TestWorld;

constexpr uint8_t stone = 1, flower = 2;

// A stone and a glowing flower two cells east of it, on a 4 x 4 atlas. Every
// number below follows from the rules by hand: light spreads from the flower
// around the stone (3 steps to its top and its z sides, 1 to its east side,
// 5 around it to its west side), tiles 0 (top), 1 (side) and 6 (flower).
TEST(VoxChunk, FixtureWorldGivesExactlyTheseBytes) {
    TestWorld w(16, 2);
    w.tables.cols = 4;
    w.tables.rows = 4;
    w.block(stone, vox_opaque, {0, 1, 2});
    w.block(flower, vox_cross | vox_emitter, {0, 6, 0});
    w.set(2, 0, 2, stone);
    w.set(4, 0, 2, flower);
    const std::vector<uint8_t> bytes = w.mesh_bytes(0, 0);
    ASSERT_EQ(bytes.size(), 28u + 20 * 28 + 30 * 4 + 8 * 28 + 12 * 4 + 12);
    const uint32_t header[7] = {20, 30, 8, 12, 0, 0, 1};
    EXPECT_EQ(std::memcmp(bytes.data(), header, sizeof header), 0);
    const MeshBytes mesh = test::read_mesh_bytes(bytes).value();

    // Stone (2, 0, 2): top, +x, -x, +z, -z (its bottom lies on y = 0).
    const std::vector<float> positions{
        2, 1, 3, 3, 1, 3, 3, 1, 2, 2, 1, 2,  // top
        3, 0, 3, 3, 0, 2, 3, 1, 2, 3, 1, 3,  // +x
        2, 0, 2, 2, 0, 3, 2, 1, 3, 2, 1, 2,  // -x
        2, 0, 3, 3, 0, 3, 3, 1, 3, 2, 1, 3,  // +z
        3, 0, 2, 2, 0, 2, 2, 1, 2, 3, 1, 2,  // -z
    };
    const std::vector<double> uvs{
        0.0025, 0.9975, 0.2475, 0.9975, 0.2475, 0.7525, 0.0025, 0.7525,  // tile 0
        0.4975, 0.7525, 0.2525, 0.7525, 0.2525, 0.9975, 0.4975, 0.9975,  // tile 1, u along z
        0.2525, 0.7525, 0.4975, 0.7525, 0.4975, 0.9975, 0.2525, 0.9975,
        0.2525, 0.7525, 0.4975, 0.7525, 0.4975, 0.9975, 0.2525, 0.9975,  // u along x
        0.4975, 0.7525, 0.2525, 0.7525, 0.2525, 0.9975, 0.4975, 0.9975,
    };
    const double jitter = 1.005;  // ((10 ^ 14 ^ 0) & 7) / 160 + 0.98
    const double shades[5] = {1.0 * jitter, 0.72 * jitter, 0.72 * jitter, 0.85 * jitter, 0.6 * jitter};
    const float lights[5] = {4 / 7.0f, 6 / 7.0f, 2 / 7.0f, 4 / 7.0f, 4 / 7.0f};

    const MeshPart& solid = mesh.parts[part_solid];
    EXPECT_EQ(solid.positions, positions);
    ASSERT_EQ(solid.uvs.size(), uvs.size());
    for (size_t i = 0; i < uvs.size(); ++i) EXPECT_FLOAT_EQ(solid.uvs[i], static_cast<float>(uvs[i])) << i;
    for (size_t v = 0; v < 20; ++v) {
        EXPECT_FLOAT_EQ(solid.shades[v], static_cast<float>(shades[v / 4])) << v;
        EXPECT_EQ(solid.lights[v], lights[v / 4]) << v;
    }
    std::vector<uint32_t> indices;
    for (uint32_t n = 0; n < 20; n += 4) indices.insert(indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
    EXPECT_EQ(solid.indices, indices);

    // Flower (4, 0, 2): two diagonal quads, tile 6 = column 2, row 1.
    const MeshPart& cross = mesh.parts[part_cross];
    EXPECT_EQ(cross.positions, (std::vector<float>{4.15f, 0, 2.15f, 4.85f, 0, 2.85f, 4.85f, 1, 2.85f, 4.15f, 1, 2.15f,
                                                   4.85f, 0, 2.15f, 4.15f, 0, 2.85f, 4.15f, 1, 2.85f, 4.85f, 1, 2.15f}));
    const double flower_uvs[8] = {0.5025, 0.5025, 0.7475, 0.5025, 0.7475, 0.7475, 0.5025, 0.7475};
    for (size_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(cross.uvs[i], static_cast<float>(flower_uvs[i % 8])) << i;
    for (size_t v = 0; v < 8; ++v) {
        EXPECT_FLOAT_EQ(cross.shades[v], 0.9925f);  // ((20 ^ 14 ^ 0) & 7) / 160 + 0.98
        EXPECT_EQ(cross.lights[v], 1.0f);
    }
    EXPECT_EQ(cross.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(mesh.points, (std::vector<float>{4.5f, 0.5f, 2.5f}));
    // The points end the answer: a reader may take them from its end.
    float last_point[3];
    std::memcpy(last_point, bytes.data() + bytes.size() - sizeof last_point, sizeof last_point);
    EXPECT_EQ(std::vector<float>(last_point, last_point + 3), mesh.points);
}

TEST(VoxChunk, MeshesUpToTwoLayersAboveTheHighestStoredCell) {
    TestWorld w(64, 40);
    w.block(stone, vox_opaque);
    w.fill_layers(0, 30, stone);
    const std::vector<uint32_t> cells{w.cell(20, 31, 20), w.cell(22, 32, 22)};
    const std::vector<uint32_t> ids{stone, stone};
    const MeshBytes mesh = w.mesh(1, 1, &cells, &ids);
    EXPECT_TRUE(test::find_quad(mesh.parts[part_solid], test::face_quad(0, 20, 31, 20)));
    EXPECT_FALSE(test::find_quad(mesh.parts[part_solid], test::face_quad(0, 22, 32, 22)))
        << "three layers above the highest stored cell is past the top";
}

TEST(VoxChunk, SolidGroundBelowTheFirstOpenLayerIsSkippedInsideTheWorld) {
    TestWorld w(64, 40);
    w.block(stone, vox_opaque);
    w.fill_layers(0, 30, stone);
    // A hole dug by an override deep in the ground: skipped in a chunk that
    // the world surrounds, drawn at the world's edge, where every layer counts.
    const std::vector<uint32_t> inner{w.cell(20, 10, 20)}, edge{w.cell(5, 10, 5)}, air{0};
    const MeshBytes inside = w.mesh(1, 1, &inner, &air);
    ASSERT_EQ(inside.parts[part_solid].vertices(), 256u * 4);
    for (size_t v = 0; v < inside.parts[part_solid].vertices(); ++v) {
        EXPECT_EQ(inside.parts[part_solid].positions[3 * v + 1], 30.0f);
    }
    const MeshBytes at_edge = w.mesh(0, 0, &edge, &air);
    EXPECT_TRUE(test::find_quad(at_edge.parts[part_solid], test::face_quad(0, 5, 9, 5))) << "floor of the hole";
    EXPECT_TRUE(test::find_quad(at_edge.parts[part_solid], test::face_quad(1, 5, 11, 5))) << "its ceiling";

    // A cave in the ground opens its layer: from there up everything is meshed.
    w.set(20, 12, 20, 0);
    const MeshBytes with_cave = w.mesh(1, 1);
    EXPECT_TRUE(test::find_quad(with_cave.parts[part_solid], test::face_quad(0, 20, 11, 20)));
    EXPECT_EQ(with_cave.parts[part_solid].vertices(), (256u + 6) * 4);
}

// Terrain with hills, caves, lamps, plants, glass, water and box blocks,
// from a fixed seed.
TestWorld varied_world(uint32_t size, uint32_t height, uint32_t seed) {
    TestWorld w(size, height);
    w.block(1, vox_opaque, {1, 2, 3});
    w.block(2, vox_opaque | vox_emitter, {4, 4, 4});
    w.block(3, vox_cross, {0, 5, 0});
    w.block(4, vox_cross | vox_emitter, {0, 6, 0});
    w.block(5, vox_translucent, {7, 7, 7});
    w.block(6, 0, {8, 8, 8});
    w.tables.boxes[6] = {VoxBox{0, 0, 0, 1, 0.5, 1}, VoxBox{0.25, 0.5, 0.25, 0.75, 1, 0.75}};
    w.block(7, vox_emitter, {9, 9, 9});
    w.block(19, vox_translucent, {10, 10, 10});
    std::mt19937 random(seed);
    const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (uint32_t z = 0; z < size; ++z) {
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t ground = height / 3 + pick(height / 2);
            for (uint32_t y = 0; y < ground; ++y) w.set(x, y, z, pick(9) == 0 ? 0 : 1);
            if (ground < height / 2)
                for (uint32_t y = ground; y < height / 2; ++y) w.set(x, y, z, 19);
            if (ground + 1 < height) w.set(x, ground, z, static_cast<uint8_t>(std::array<int, 8>{0, 0, 3, 4, 5, 6, 7, 2}[pick(8)]));
        }
    }
    return w;
}

TEST(VoxChunk, SlabsOfAnyHeightGiveTheSameBytesAsOnePass) {
    const TestWorld w = varied_world(48, 300, 7);
    std::vector<uint32_t> cells, ids;
    std::vector<float> levels;
    std::mt19937 random(11);
    for (int i = 0; i < 400; ++i) {
        cells.push_back(static_cast<uint32_t>(random() % (48u * 48u * 300u)));
        ids.push_back(static_cast<uint32_t>(random() % 8));
        levels.push_back(static_cast<float>(random() % 100) / 100.0f);
    }
    for (const auto& [cx, cz] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 1}, {2, 1}, {-1, 0}}) {
        const std::vector<uint8_t> whole = w.mesh_bytes(cx, cz, &cells, &ids, &levels, VoxMeshLimits{4096});
        ASSERT_TRUE(test::read_mesh_bytes(whole)) << cx << ", " << cz;
        for (uint32_t layers : {1u, 2u, 7u, 13u, 64u, 128u}) {
            EXPECT_EQ(w.mesh_bytes(cx, cz, &cells, &ids, &levels, VoxMeshLimits{layers}), whole)
                << "chunk " << cx << ", " << cz << " in slabs of " << layers;
        }
    }
}

TEST(VoxChunk, CellsPastACappedBufferReadAsAir) {
    // 1000 x 1000 x 1000 cells is more than the store holds: the buffer ends
    // in layer 134, at cell (727, 134, 217).
    TestWorld w(1000, 1000);
    ASSERT_EQ(w.world.length, max_vox_cells);
    w.block(stone, vox_opaque);
    w.world.cells[max_vox_cells - 1] = stone;
    const std::vector<uint32_t> past{w.cell(728, 134, 217) + 1000u * 1000u}, ids{stone};
    const MeshBytes mesh = w.mesh(45, 13, &past, &ids);
    const MeshPart& part = mesh.parts[part_solid];
    EXPECT_EQ(part.vertices(), 48u) << "the last stored cell and an override above its neighbour";
    EXPECT_TRUE(test::find_quad(part, test::face_quad(2, 727, 134, 217))) << "east of it the buffer has ended";
    EXPECT_TRUE(test::find_quad(part, test::face_quad(0, 727, 134, 217)));
}

TEST(VoxChunk, AnAnswerPastTheLimitIsGivenUpAndAnsweredEmpty) {
    // 16 x 16 x 4 glowing cross blocks: 8 vertices, 12 indices and a point each.
    TestWorld w(16, 4);
    w.block(flower, vox_cross | vox_emitter);
    w.fill_layers(0, 4, flower);
    const size_t cells = 16 * 16 * 4;
    const size_t whole = 28 + cells * (8 * 28 + 12 * 4) + cells * 12;
    struct Case {
        size_t limit;
        bool answered;
    };
    // The mesh alone, or the mesh with all but the last point, still fits
    // below a limit that the points then pass.
    const Case cases[] = {{whole, true}, {whole - 1, false}, {whole - cells * 12, false}, {28 + 200, false}};
    for (const Case& c : cases) {
        VoxMeshLimits limits;
        limits.answer_bytes = c.limit;
        testing::internal::CaptureStderr();
        const std::vector<uint8_t> bytes = w.mesh_bytes(0, 0, nullptr, nullptr, nullptr, limits);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bytes.size(), c.answered ? whole : 0u) << c.limit;
        EXPECT_EQ(err, c.answered ? "" : "воксели: сетка чанка 0, 0 больше " + std::to_string(c.limit) +
                                             " байт, ответ пуст\n");
    }
    // The limit stops the work too: the next call meshes from scratch.
    EXPECT_EQ(w.mesh_bytes(0, 0).size(), whole);
}

TEST(VoxChunk, ABlockOfManyBoxesStopsWithinOneCell) {
    TestWorld w(16, 1);
    w.block(stone, 0);
    w.tables.boxes[stone].assign(100000, VoxBox{0.1, 0.1, 0.1, 0.9, 0.9, 0.9});
    w.set(3, 0, 3, stone);
    VoxMeshLimits limits;
    limits.answer_bytes = 1 << 20;
    VoxMesh mesh;
    EXPECT_FALSE(mesh_vox_chunk_into(mesh, w.world, w.tables, 0, 0, {}, limits));
    for (const VoxSubMesh& part : mesh.parts) EXPECT_EQ(part.vertex_count(), 0u);
}

}  // namespace
}  // namespace qz
