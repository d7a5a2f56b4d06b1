/*
 * Builds a deterministic world with every block kind the tables describe. It then hashes the mesh
 * bytes of 25 chunk positions, once plain and once with cell overrides. The total byte count and
 * both hashes are compared with fixed values. The terrain depends only on hash3 of the
 * coordinates, so every run builds the same world, and any change in mesher output moves at least
 * one of the three numbers.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "vox_test_world.h"

namespace qz {
namespace {

using test::TestWorld;

// The ids index the block table that varied_world fills. water is 19, the parser's default water
// id.
enum Block : uint8_t { air, stone, dirt, grass, lamp, torch, plant, glass, slab, stairs, ghost, leaves, water = 19 };

// Mixes three coordinates into one value. Unsigned arithmetic wraps modulo 2^32, so the result is
// the same on every platform.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t z) {
    uint32_t h = x * 374761393u + y * 668265263u + z * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Every kind of block the mesher knows, in hills with caves, pools and
// plants, on a world whose side is not a multiple of the chunk side.
TestWorld varied_world() {
    // The world has side 40 and height 48.
    TestWorld w(40, 48);
    w.tables.cols = 8;
    w.tables.rows = 32;
    w.block(stone, vox_opaque, {1, 1, 1});
    w.block(dirt, vox_opaque, {2, 2, 2});
    w.block(grass, vox_opaque, {0, 3, 2});
    w.block(lamp, vox_opaque | vox_emitter, {40, 41, 42});
    w.block(torch, vox_cross | vox_emitter, {0, 80, 0});
    w.block(plant, vox_cross, {0, 39, 0});
    w.block(glass, vox_translucent, {49, 49, 49});
    w.block(slab, 0, {6, 5, 6});
    w.tables.boxes[slab] = {VoxBox{0, 0, 0, 1, 0.5, 1}};
    w.block(stairs, 0, {7, 7, 7});
    w.tables.boxes[stairs] = {VoxBox{0, 0, 0, 1, 0.5, 1}, VoxBox{0, 0.5, 0.5, 1, 1, 1}};
    w.block(ghost, vox_opaque | vox_hidden, {9, 9, 9});
    w.block(leaves, vox_translucent | vox_emitter, {60, 61, 62});
    w.block(water, vox_translucent, {205, 205, 205});
    for (uint32_t z = 0; z < 40; ++z) {
        for (uint32_t x = 0; x < 40; ++x) {
            // Ground height is 14, plus 0 to 11 shared by each 4-by-4 group of columns, plus 0 to
            // 2 per column, giving 14 to 27.
            const uint32_t ground = 14 + hash3(x / 4, 0, z / 4) % 12 + hash3(x, 1, z) % 3;
            for (uint32_t y = 0; y < ground; ++y) {
                const uint32_t roll = hash3(x, y, z) % 100;
                uint8_t block = y + 3 < ground ? stone : dirt;
                if (y + 1 == ground) block = grass;
                // Caves start only above y 2. Rolls of 98 or 99 turn stone into lamp, and a roll
                // of 97 turns it into ghost.
                if (y > 2 && roll < 18) block = air;  // caves
                if (block == stone && roll > 97) block = lamp;
                if (block == stone && roll == 97) block = ghost;
                w.set(x, y, z, block);
            }
            // Columns with ground below 19 are flooded up to y 18. For example, ground 15 puts
            // water at 15 to 18.
            for (uint32_t y = ground; y < 19; ++y) w.set(x, y, z, water);
            const uint32_t roll = hash3(x, 2, z) % 100;
            const uint8_t top = roll < 10   ? plant
                                : roll < 13 ? torch
                                : roll < 17 ? slab
                                : roll < 20 ? stairs
                                : roll < 23 ? glass
                                : roll < 25 ? leaves
                                            : air;
            // Decorations go only on dry columns, one cell above the grass at ground - 1.
            if (ground >= 19 && top != air) w.set(x, ground, z, top);
        }
    }
    return w;
}

// FNV-1a over the bytes.
uint64_t bytes_hash(const std::vector<uint8_t>& bytes, uint64_t hash) {
    for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211u;
    return hash;
}

// Every chunk of a varied world, edge chunks and ones half outside it
// included, with overrides that dig, place, flood and drain cells: the bytes
// stay these whatever the mesher does inside.
TEST(VoxChunk, AVariedWorldKeepsItsBytes) {
    const TestWorld w = varied_world();
    std::vector<uint32_t> cells, ids;
    std::vector<float> levels;
    for (uint32_t i = 0; i < 24; ++i) {
        // Places 24 overrides at hashed cells with y from 10 to 29. They cycle through water,
        // torch, stone and air, and their levels rise by 0.03 from 0.2.
        const uint32_t x = hash3(i, 7, 1) % 40, y = 10 + hash3(i, 7, 2) % 20, z = hash3(i, 7, 3) % 40;
        cells.push_back(w.cell(x, y, z));
        ids.push_back(i % 4 == 0 ? water : i % 4 == 1 ? torch : i % 4 == 2 ? stone : air);
        levels.push_back(0.2f + 0.03f * static_cast<float>(i));
    }
    // Both chains start from the same FNV-1a seed and are fed chunk after chunk, so the chunk
    // order is part of each hash.
    uint64_t plain = 14695981039346656037u, overridden = plain;
    size_t bytes = 0;
    for (int32_t cz = -1; cz <= 3; ++cz) {
        for (int32_t cx = -1; cx <= 3; ++cx) {
            // Only the plain meshes add to the byte count. The overridden meshes feed only their
            // own hash.
            const std::vector<uint8_t> alone = w.mesh_bytes(cx, cz);
            bytes += alone.size();
            plain = bytes_hash(alone, plain);
            overridden = bytes_hash(w.mesh_bytes(cx, cz, &cells, &ids, &levels), overridden);
        }
    }
    EXPECT_EQ(bytes, 4566484u);
    EXPECT_EQ(plain, 17308858392500620063u);
    EXPECT_EQ(overridden, 5357041637909000426u);
}

}  // namespace
}  // namespace qz
