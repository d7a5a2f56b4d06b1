/*
 * Tests how a chunk is meshed through the TestWorld helper. Each test registers block ids with
 * flags and optional tiles, sets cells, then meshes one chunk and reads the result back. A mesh
 * can be built from the store alone, or with parallel lists of override cells, ids and water
 * levels. Checks cover the solid, cross and translucent sub-meshes: vertex order, indices, shades,
 * lights and uvs, plus the list of emitter points. Chunks are 16 x 16 cells, so chunk (1, 1) of a
 * 64-wide world covers x and z from 16 to 31.
 */
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "vox_test_world.h"

namespace qz {
namespace {

using test::face_quad;
using test::face_shades;
using test::find_quad;
using test::MeshBytes;
using test::MeshPart;
using test::Point;
using test::Quad;
using test::TestWorld;
using test::vertex;

// Block ids need not be contiguous; a test must register each id through TestWorld::block, and
// sometimes its boxes, before placing it.
constexpr uint8_t stone = 1, glass = 2, flower = 3, water = 19, slab_block = 5, hidden_block = 6;

// Quads are four vertices and six indices, so the quad starting at vertex 8 is quad 2 and owns
// indices 12 to 17.
std::vector<uint32_t> quad_indices(const MeshPart& part, size_t first) {
    const size_t quad = first / 4;
    return {part.indices.begin() + 6 * quad, part.indices.begin() + 6 * quad + 6};
}

// One chunk, 16 x 16 x 8 cells. The three-element lists are tiles for the top, side and bottom
// faces, as the uv checks below read them for stone.
TestWorld small_world() {
    TestWorld w(16, 8);
    w.block(stone, vox_opaque, {17, 2, 3});
    w.block(glass, vox_translucent);
    w.block(flower, vox_cross | vox_emitter, {0, 6, 0});
    w.block(water, vox_translucent);
    w.block(hidden_block, vox_hidden | vox_opaque);
    return w;
}

// These cases give a vector with no bytes at all, unlike the 28-byte zero header for chunks
// outside a valid world.
TEST(VoxMesh, NoStoreOrNoTableGivesEmptyBytes) {
    const TestWorld w = small_world();
    EXPECT_TRUE(mesh_chunk_with_overrides(nullptr, &w.tables, 0, 0, nullptr, nullptr, nullptr).empty());
    EXPECT_TRUE(mesh_chunk_with_overrides(&w.world, nullptr, 0, 0, nullptr, nullptr, nullptr).empty());
    VoxWorld never_made;
    EXPECT_TRUE(mesh_chunk_with_overrides(&never_made, &w.tables, 0, 0, nullptr, nullptr, nullptr).empty());
}

// 268435456 is 2^28; times 16 it is 2^32, which wraps to 0 in 32-bit arithmetic. The case
// therefore catches a chunk z that would land back on chunk 0 if the bounds were checked after
// scaling.
TEST(VoxMesh, ChunksOutsideTheWorldGiveOnlyAZeroHeader) {
    TestWorld w = small_world();
    w.fill_layers(0, 2, stone);
    for (const auto& [cx, cz] : std::vector<std::pair<int32_t, int32_t>>{
             {-1, 0}, {0, -1}, {1, 0}, {INT32_MIN, 0}, {INT32_MAX, INT32_MAX}, {0, 268435456}}) {
        const std::vector<uint8_t> bytes = w.mesh_bytes(cx, cz);
        EXPECT_EQ(bytes, std::vector<uint8_t>(28, 0)) << cx << ", " << cz;
    }
}

// A lone cube gives 6 quads, so 24 vertices and 36 indices, in the face order top, bottom, +x, -x,
// +z, -z. Each vertex's shade is the face's factor times the cell's jitter, and the cube is unlit
// because nothing emits.
TEST(VoxMesh, OneCubeInTheAirIsSixQuadsInFaceOrder) {
    TestWorld w = small_world();
    w.set(5, 2, 7, stone);
    const MeshBytes mesh = w.mesh(0, 0);
    const MeshPart& part = mesh.parts[part_solid];
    ASSERT_EQ(part.vertices(), 24u);
    ASSERT_EQ(part.indices.size(), 36u);
    EXPECT_EQ(mesh.parts[part_cross].vertices(), 0u);
    EXPECT_EQ(mesh.parts[part_translucent].vertices(), 0u);
    EXPECT_TRUE(mesh.points.empty());

    const double jitter = test::jitter_of(5, 2, 7);
    for (int face = 0; face < 6; ++face) {
        const Quad quad = face_quad(face, 5, 2, 7);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(vertex(part, 4 * face + k), quad[k]) << face << " " << k;
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(part.shades[4 * face + k], static_cast<float>(face_shades[face] * jitter));
            EXPECT_EQ(part.lights[4 * face + k], 0.0f) << "no emitter, no light";
        }
        const auto n = static_cast<uint32_t>(4 * face);
        EXPECT_EQ(quad_indices(part, 4 * face), (std::vector<uint32_t>{n, n + 1, n + 2, n, n + 2, n + 3}));
    }
    // Top tile 17 of a 16 x 16 atlas: column 1, row 1, inset by 0.01.
    EXPECT_FLOAT_EQ(part.uvs[0], (1 + 0.01) / 16);             // corner (0, 1, 1): a = 0
    EXPECT_FLOAT_EQ(part.uvs[1], 1 - (1 + 1 - 0.01 - 0.98) / 16);  // b = z = 1
    // This is u at a = 1: (1 + 0.01 + 0.98) / 16 = 1.99 / 16. After the 0.01 inset on each edge, a
    // tile spans 0.98 / 16.
    EXPECT_FLOAT_EQ(part.uvs[2], (1 + 0.01 + 0.98) / 16);
    EXPECT_FLOAT_EQ(part.uvs[7], 1 - (1 + 1 - 0.01) / 16);      // corner (0, 1, 0): b = 0
    // Side tile 2 on +x: u runs along z, v along y.
    EXPECT_FLOAT_EQ(part.uvs[2 * 8 + 0], (2 + 0.01 + 0.98) / 16);  // corner (1, 0, 1)
    // At y = 0, v is 1 - 0.99 / 16. Tile 2 sits in row 0, and the face's floor maps to the tile's
    // lower inset edge.
    EXPECT_FLOAT_EQ(part.uvs[2 * 8 + 1], 1 - (0 + 1 - 0.01) / 16);
    // Bottom tile 3.
    EXPECT_FLOAT_EQ(part.uvs[2 * 4 + 0], (3 + 0.01) / 16);
}

// Only chunk (1, 1) is meshed, and its border side faces are still hidden. This shows that
// neighbour cells in other chunks are read. Quads come z outer, x inner. The shade is the jitter
// alone, so the top face factor is 1 and no corner darkening applies when nothing opaque is above.
TEST(VoxMesh, FlatGroundShowsOnlyTopFacesWithFullCornerLight) {
    TestWorld w(64, 8);
    w.block(stone, vox_opaque);
    w.fill_layers(0, 1, stone);
    const MeshBytes mesh = w.mesh(1, 1);
    const MeshPart& part = mesh.parts[part_solid];
    ASSERT_EQ(part.vertices(), 256u * 4);
    size_t quad = 0;
    for (uint32_t z = 16; z < 32; ++z) {
        for (uint32_t x = 16; x < 32; ++x, ++quad) {
            const Quad expected = face_quad(0, static_cast<float>(x), 0, static_cast<float>(z));
            for (size_t k = 0; k < 4; ++k) {
                ASSERT_EQ(vertex(part, 4 * quad + k), expected[k]);
                EXPECT_FLOAT_EQ(part.shades[4 * quad + k], static_cast<float>(test::jitter_of(x, 0, z)));
            }
            const auto n = static_cast<uint32_t>(4 * quad);
            EXPECT_EQ(quad_indices(part, 4 * quad), (std::vector<uint32_t>{n, n + 1, n + 2, n, n + 2, n + 3}));
        }
    }
}

// Two panes give 12 faces minus the shared pair, which is 10 quads or 40 vertices.
TEST(VoxMesh, TranslucentNeighboursOfTheSameBlockHideTheFaceBetween) {
    TestWorld w = small_world();
    w.set(3, 1, 3, glass);
    w.set(4, 1, 3, glass);
    const MeshBytes mesh = w.mesh(0, 0);
    const MeshPart& part = mesh.parts[part_translucent];
    ASSERT_EQ(part.vertices(), 40u);
    EXPECT_EQ(mesh.parts[part_solid].vertices(), 0u);
    EXPECT_FALSE(find_quad(part, face_quad(2, 3, 1, 3))) << "+x face of the first pane";
    EXPECT_FALSE(find_quad(part, face_quad(3, 4, 1, 3))) << "-x face of the second pane";
    // Glass beside stone: the stone hides the glass face; the stone's own face shows.
    w.set(5, 1, 3, stone);
    // The stone's -x face shows because glass is not opaque. The glass's +x face is dropped
    // because stone is.
    const MeshBytes with_stone = w.mesh(0, 0);
    EXPECT_FALSE(find_quad(with_stone.parts[part_translucent], face_quad(2, 4, 1, 3)));
    EXPECT_TRUE(find_quad(with_stone.parts[part_solid], face_quad(3, 5, 1, 3)));
}

// Positions hold three floats per vertex. For a lone water cell, vertex 0 begins its top face.
float top_of(const MeshPart& part, size_t first) { return part.positions[3 * first + 1]; }

// Water with no level from an override stands 0.88 high. Vertex 8 is the first vertex of the +x
// face, at the floor; vertex 10 is its upper corner.
TEST(VoxMesh, WaterTopFollowsItsLevel) {
    TestWorld w = small_world();
    w.set(3, 1, 3, water);
    const uint32_t cell = w.cell(3, 1, 3);

    // Without an override: 0.88 above the cell.
    MeshBytes mesh = w.mesh(0, 0);
    const MeshPart* part = &mesh.parts[part_translucent];
    ASSERT_EQ(part->vertices(), 24u);
    EXPECT_FLOAT_EQ(top_of(*part, 0), 1.88f);
    EXPECT_FLOAT_EQ(part->positions[3 * 8 + 1], 1.0f) << "+x face starts at the cell's floor";
    EXPECT_FLOAT_EQ(part->positions[3 * 10 + 1], 1.88f);

    // An override level of 0.5.
    const std::vector<uint32_t> cells{cell}, ids{water};
    const std::vector<float> levels{0.5f};
    mesh = w.mesh(0, 0, &cells, &ids, &levels);
    part = &mesh.parts[part_translucent];
    EXPECT_FLOAT_EQ(top_of(*part, 0), 1.5f);
    // Levels missing: the override's level is 0.88.
    mesh = w.mesh(0, 0, &cells, &ids, nullptr);
    EXPECT_FLOAT_EQ(top_of(mesh.parts[part_translucent], 0), 1.88f);

    // Water above: full height, and no top face between the two.
    w.set(3, 2, 3, water);
    mesh = w.mesh(0, 0);
    part = &mesh.parts[part_translucent];
    EXPECT_EQ(part->vertices(), 40u);
    EXPECT_FALSE(find_quad(*part, face_quad(0, 3, 1, 3)));
    const Quad lower_east = face_quad(2, 3, 1, 3);
    EXPECT_TRUE(find_quad(*part, lower_east)) << "the lower cell's sides reach y + 1";
    EXPECT_FLOAT_EQ(top_of(*part, 20), 2.88f) << "the upper cell's top face";
}

TEST(VoxMesh, WaterBesideLowerWaterShowsTheStepOnly) {
    TestWorld w = small_world();
    w.set(3, 1, 3, water);
    w.set(4, 1, 3, water);
    const std::vector<uint32_t> cells{w.cell(4, 1, 3)}, ids{water};
    const std::vector<float> levels{0.25f};
    const MeshBytes mesh = w.mesh(0, 0, &cells, &ids, &levels);
    const MeshPart& part = mesh.parts[part_translucent];
    ASSERT_EQ(part.vertices(), 44u) << "six faces for the high cell, five for the low one";
    // The high cell's +x face runs from the neighbour's level to its own.
    const Quad step{{{4, 1.25f, 4}, {4, 1.25f, 3}, {4, 1.88f, 3}, {4, 1.88f, 4}}};
    EXPECT_TRUE(find_quad(part, step));
    EXPECT_FALSE(find_quad(part, face_quad(3, 4, 1, 3)));
    // Equal levels: no face either way.
    const std::vector<float> same{0.88f};
    // With both cells at 0.88, the shared faces vanish as between glass panes: 10 quads.
    EXPECT_EQ(w.mesh(0, 0, &cells, &ids, &same).parts[part_translucent].vertices(), 40u);
}

// A cross block gives two diagonal quads inset 0.15 from the cell's edges. An emitter's quads take
// light 1 and a shade of the jitter alone. Points are cell centres taken only from stored
// emitters, so overrides can change what is drawn but not the point list.
TEST(VoxMesh, CrossEmitterIsFullyLitAndAPointOnlyWhenStored) {
    TestWorld w = small_world();
    w.set(2, 1, 2, flower);
    MeshBytes mesh = w.mesh(0, 0);
    const MeshPart* part = &mesh.parts[part_cross];
    ASSERT_EQ(part->vertices(), 8u);
    for (float light : part->lights) EXPECT_EQ(light, 1.0f);
    const Quad first{{{2.15f, 1, 2.15f}, {2.85f, 1, 2.85f}, {2.85f, 2, 2.85f}, {2.15f, 2, 2.15f}}};
    const Quad second{{{2.85f, 1, 2.15f}, {2.15f, 1, 2.85f}, {2.15f, 2, 2.85f}, {2.85f, 2, 2.15f}}};
    EXPECT_EQ(find_quad(*part, first), 0u);
    EXPECT_EQ(find_quad(*part, second), 4u);
    EXPECT_EQ(part->indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    for (float shade : part->shades) EXPECT_FLOAT_EQ(shade, static_cast<float>(test::jitter_of(2, 1, 2)));
    EXPECT_EQ(mesh.points, (std::vector<float>{2.5f, 1.5f, 2.5f}));

    // The same block only as an override is drawn but is no point.
    const std::vector<uint32_t> cells{w.cell(6, 1, 6)}, ids{flower};
    mesh = w.mesh(0, 0, &cells, &ids);
    EXPECT_EQ(mesh.parts[part_cross].vertices(), 16u);
    EXPECT_EQ(mesh.points.size(), 3u);
    // A stored emitter overridden by air is not drawn but stays a point.
    const std::vector<uint32_t> stored{w.cell(2, 1, 2)}, air{0};
    mesh = w.mesh(0, 0, &stored, &air);
    EXPECT_EQ(mesh.parts[part_cross].vertices(), 0u);
    EXPECT_EQ(mesh.points.size(), 3u);
}

// The expected order shows points sorted by z first, then x, then y upward within each column. For
// example, (1, 2, 2) and (1, 5, 2) come before (3, 1, 2), and (0, 0, 3) comes last.
TEST(VoxMesh, EmitterPointsComeInColumnOrder) {
    TestWorld w = small_world();
    for (const auto& [x, y, z] : std::vector<std::array<uint32_t, 3>>{{3, 1, 2}, {1, 5, 2}, {1, 2, 2}, {0, 0, 3}}) {
        w.set(x, y, z, flower);
    }
    EXPECT_EQ(w.mesh(0, 0).points,
              (std::vector<float>{1.5f, 2.5f, 2.5f, 1.5f, 5.5f, 2.5f, 3.5f, 1.5f, 2.5f, 0.5f, 0.5f, 3.5f}));
}

// Each top corner of (5, 1, 5) touches two of the four stones at y = 2 beside the cell above. So
// every corner takes the two-sided factor 0.42, times the top face's factor of 1.
TEST(VoxMesh, CornersBetweenTwoOpaqueCellsAreDarkest) {
    TestWorld w = small_world();
    w.set(5, 1, 5, stone);
    for (const auto& [x, z] : std::vector<std::pair<uint32_t, uint32_t>>{{4, 5}, {6, 5}, {5, 4}, {5, 6}}) {
        w.set(x, 2, z, stone);
    }
    const MeshBytes mesh = w.mesh(0, 0);
    const MeshPart& part = mesh.parts[part_solid];
    const auto top = find_quad(part, face_quad(0, 5, 1, 5));
    ASSERT_TRUE(top);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(part.shades[*top + k], static_cast<float>(0.42 * 1.0 * test::jitter_of(5, 1, 5)));
    }
}

// Top-face corners run (x, z+1), (x+1, z+1), (x+1, z), (x, z). Stone at (4, 2, 6) therefore
// touches corner 0 and darkens it to 0.8. The quad is then split along the diagonal that avoids
// the dark corner: dark 0 or 2 splits on 1 to 3, and dark 1 or 3 keeps 0 to 2.
TEST(VoxMesh, QuadIsSplitAlongTheBrighterDiagonal) {
    struct Case {
        uint32_t x, z;  // one opaque cell diagonal to a corner of the top face of (5, 1, 5)
        size_t dark_corner;
        std::vector<uint32_t> indices;
    };
    const Case cases[] = {
        {4, 6, 0, {1, 2, 3, 1, 3, 0}},  // corner 0 darker: split along 1 and 3
        {6, 4, 2, {1, 2, 3, 1, 3, 0}},
        {6, 6, 1, {0, 1, 2, 0, 2, 3}},  // corner 1 darker: keep 0 and 2
        {4, 4, 3, {0, 1, 2, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        TestWorld w = small_world();
        w.set(5, 1, 5, stone);
        w.set(c.x, 2, c.z, stone);
        const MeshBytes mesh = w.mesh(0, 0);
        const MeshPart& part = mesh.parts[part_solid];
        ASSERT_EQ(find_quad(part, face_quad(0, 5, 1, 5)), 0u);
        EXPECT_EQ(quad_indices(part, 0), c.indices) << c.x << ", " << c.z;
        const double jitter = test::jitter_of(5, 1, 5);
        for (size_t k = 0; k < 4; ++k) {
            const double factor = k == c.dark_corner ? 0.8 : 1.0;
            EXPECT_FLOAT_EQ(part.shades[k], static_cast<float>(factor * jitter)) << c.x << ", " << c.z << " " << k;
        }
    }
}

// Box blocks go to the solid sub-mesh even when flagged translucent. Their shades carry no corner
// factor, only the face factor times the jitter. A box face on the cell boundary is dropped only
// when the neighbour is opaque.
TEST(VoxMesh, BoxBlocksDrawTheirBoxesWithoutCornerDarkening) {
    TestWorld w = small_world();
    w.block(slab_block, vox_translucent, {0, 1, 2});
    w.tables.boxes[slab_block] = {VoxBox{0, 0, 0, 1, 0.5, 1}};
    w.set(3, 0, 3, stone);
    w.set(3, 1, 3, slab_block);  // on stone: its bottom face is hidden
    w.set(8, 3, 8, slab_block);  // in the air: all six faces
    w.set(5, 1, 3, stone);
    w.set(4, 1, 3, slab_block);  // beside stone at +x: that face is hidden
    const MeshBytes mesh = w.mesh(0, 0);
    const MeshPart& part = mesh.parts[part_solid];
    EXPECT_EQ(mesh.parts[part_translucent].vertices(), 0u) << "boxes go to the first sub-mesh, translucent or not";

    const Quad half_top{{{3, 1.5f, 4}, {4, 1.5f, 4}, {4, 1.5f, 3}, {3, 1.5f, 3}}};
    const auto top = find_quad(part, half_top);
    ASSERT_TRUE(top) << "a top face inside the cell is drawn";
    for (size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(part.shades[*top + k], static_cast<float>(test::jitter_of(3, 1, 3)));
    EXPECT_FALSE(find_quad(part, face_quad(1, 3, 1, 3))) << "bottom on stone";
    const Quad half_east{{{4, 1, 4}, {4, 1, 3}, {4, 1.5f, 3}, {4, 1.5f, 4}}};
    const auto east = find_quad(part, half_east);
    ASSERT_TRUE(east) << "the +x side faces the other box block, which is not opaque";
    // Side tile 1, v along y: the half-height face stops halfway up the tile.
    EXPECT_FLOAT_EQ(part.uvs[2 * (*east + 2) + 1], static_cast<float>(1 - (0 + 1 - 0.01 - 0.98 * 0.5) / 16));
    EXPECT_FLOAT_EQ(part.shades[*east], static_cast<float>(0.72 * test::jitter_of(3, 1, 3)));

    EXPECT_FALSE(find_quad(part, Quad{{{5, 1, 4}, {5, 1, 3}, {5, 1.5f, 3}, {5, 1.5f, 4}}})) << "hidden by stone";
    EXPECT_TRUE(find_quad(part, Quad{{{8, 3, 8}, {9, 3, 8}, {9, 3, 9}, {8, 3, 9}}})) << "bottom in the air";
}

// The pillar spans x 0.25 to 0.75 and y 0.25 to 1, and the floor plate spans y 0 to 0.1. The cell
// is walled in by stone on all six sides, so only faces lying strictly inside the cell survive.
TEST(VoxMesh, BoxFacesInsideTheCellAndRaisedBottomsFollowTheirOwnRules) {
    TestWorld w = small_world();
    w.block(slab_block, 0);
    w.tables.boxes[slab_block] = {VoxBox{0.25, 0.25, 0, 0.75, 1, 1}, VoxBox{0, 0, 0, 1, 0.1, 1}};
    w.fill_layers(0, 1, stone);
    w.set(3, 1, 3, slab_block);
    for (const auto& [x, z] : std::vector<std::pair<uint32_t, uint32_t>>{{2, 3}, {4, 3}, {3, 2}, {3, 4}}) {
        w.set(x, 1, z, stone);
    }
    w.set(3, 2, 3, stone);
    const MeshBytes mesh = w.mesh(0, 0);
    const MeshPart& part = mesh.parts[part_solid];
    // First box: its x sides lie inside the cell and show despite the stone;
    // its bottom is raised (y0 > 0) and skipped; its top, z sides and
    // the second box's faces touch stone and are hidden, except the second
    // box's top, which lies inside the cell.
    const Quad inner_east{{{3.75f, 1.25f, 4}, {3.75f, 1.25f, 3}, {3.75f, 2, 3}, {3.75f, 2, 4}}};
    const Quad inner_west{{{3.25f, 1.25f, 3}, {3.25f, 1.25f, 4}, {3.25f, 2, 4}, {3.25f, 2, 3}}};
    const Quad low_top{{{3, 1.1f, 4}, {4, 1.1f, 4}, {4, 1.1f, 3}, {3, 1.1f, 3}}};
    EXPECT_TRUE(find_quad(part, inner_east));
    EXPECT_TRUE(find_quad(part, inner_west));
    EXPECT_TRUE(find_quad(part, low_top));
    // Only the pillar's faces have x strictly between 3 and 4. Finding just 8 such vertices shows
    // that its top, its z sides and its raised bottom are all absent.
    size_t box_vertices = 0;
    for (size_t v = 0; v < part.vertices(); ++v) {
        const Point p = vertex(part, v);
        if (p[0] > 3 && p[0] < 4) ++box_vertices;
    }
    EXPECT_EQ(box_vertices, 8u) << "only the two inner sides have vertices strictly inside the cell in x";
}

// The hidden block draws nothing, yet it still counts as opaque. The stone shows 5 of its 6 faces,
// which is 20 vertices.
TEST(VoxMesh, HiddenBlocksAndAirAreNeverDrawnButHiddenOpaqueStillHides) {
    TestWorld w = small_world();
    w.set(3, 1, 3, hidden_block);
    w.set(4, 1, 3, stone);
    const MeshBytes mesh = w.mesh(0, 0);
    EXPECT_EQ(mesh.parts[part_solid].vertices(), 20u) << "the stone's -x face is hidden by the opaque hidden block";
}

TEST(VoxMesh, OverridesReplaceStoreCellsForOneMeshOnly) {
    TestWorld w = small_world();
    w.set(2, 1, 2, stone);
    const uint32_t stored = w.cell(2, 1, 2), empty = w.cell(9, 1, 9);

    // Overrides pair cells[i] with ids[i]. Air in place of the stored stone removes it from this
    // mesh only.
    const std::vector<uint32_t> remove{stored}, to_air{0};
    EXPECT_EQ(w.mesh(0, 0, &remove, &to_air).parts[part_solid].vertices(), 0u);
    EXPECT_EQ(w.world.cells[stored], stone) << "the store is not written";

    // The empty cell listed twice shows that the later entry wins. Stone gives two cubes (48
    // vertices), and air leaves only the stored one (24).
    const std::vector<uint32_t> twice{empty, empty};
    const std::vector<uint32_t> last_stone{0, stone}, last_air{stone, 0};
    EXPECT_EQ(w.mesh(0, 0, &twice, &last_stone).parts[part_solid].vertices(), 48u) << "later entry wins";
    EXPECT_EQ(w.mesh(0, 0, &twice, &last_air).parts[part_solid].vertices(), 24u);

    // An empty id list reads every listed cell as block 0, whereas a null id list disables
    // overrides altogether.
    const std::vector<uint32_t> no_ids{};
    EXPECT_EQ(w.mesh(0, 0, &remove, &no_ids).parts[part_solid].vertices(), 0u) << "missing id: block 0";
    EXPECT_EQ(w.mesh(0, 0, &remove, nullptr).parts[part_solid].vertices(), 24u) << "no ids: no overrides";
    // Ids keep only their low byte, so 0x101 places stone.
    const std::vector<uint32_t> once{empty}, high_byte{0x100 + stone};
    EXPECT_EQ(w.mesh(0, 0, &once, &high_byte).parts[part_solid].vertices(), 48u) << "low byte of the id";
    // 16 * 16 * 8 + 5 and 0xffffffff lie past the 2048 cells and are skipped, leaving only the
    // stored cube.
    const std::vector<uint32_t> outside{16 * 16 * 8 + 5, 0xffffffffu}, stones{stone, stone};
    EXPECT_EQ(w.mesh(0, 0, &outside, &stones).parts[part_solid].vertices(), 24u) << "cells past the world";
}

}  // namespace
}  // namespace qz
