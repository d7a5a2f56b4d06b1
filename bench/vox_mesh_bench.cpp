// Chunks meshed per second: a 64 x 64 world 128 blocks tall of hills with
// caves, lamps, plants, glass, box blocks and water, every inner chunk meshed
// in turn with a few overrides, as a game does while the player digs.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "vox/vox_mesh.h"
#include "vox/vox_tables.h"
#include "vox/vox_world.h"
#include "bench_figures.h"

namespace {

using namespace qz;

// The world is 64 by 64 columns; with the 16 by 16 chunks named in the report, that is a 4 by 4
// grid of chunks.
constexpr uint32_t world_size = 64;
constexpr uint32_t world_height = 128;
// Columns whose ground lies below 52 are filled with water up to y 51, and ground of 52 or 53 gets
// sand on top instead of grass.
constexpr uint32_t sea_level = 52;

// Water is given id 19; the ids between slab and water get no table entries here.
enum Block : uint8_t { air, stone, dirt, grass, sand, lamp, torch, plant, glass, slab, water = 19 };

// Unsigned multiplications wrap modulo 2^32, so each coordinate triple always hashes to the same
// value and the terrain is identical on every run.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t z) {
    uint32_t h = x * 374761393u + y * 668265263u + z * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth value noise in 0..1 over cells of the given period.
double value_noise(double x, double y, double z, double period) {
    const double fx = x / period, fy = y / period, fz = z / period;
    // Coordinates here are never negative, so the floors cast to uint32_t without wrapping.
    const auto ix = static_cast<uint32_t>(std::floor(fx)), iy = static_cast<uint32_t>(std::floor(fy)),
               iz = static_cast<uint32_t>(std::floor(fz));
    const double tx = fx - std::floor(fx), ty = fy - std::floor(fy), tz = fz - std::floor(fz);
    const auto corner = [&](uint32_t dx, uint32_t dy, uint32_t dz) {
        // The low 16 bits divided by 65535 give a corner value from 0 to 1 inclusive.
        return static_cast<double>(hash3(ix + dx, iy + dy, iz + dz) & 0xffff) / 65535.0;
    };
    // Smoothstep weighting: t of 0.5 gives 0.5, t of 0.25 gives 0.15625, so values ease in and out
    // at cell edges.
    const auto mix = [](double a, double b, double t) { return a + (b - a) * t * t * (3 - 2 * t); };
    // Interpolates along x on the four cell edges, then along y, then z.
    const double x00 = mix(corner(0, 0, 0), corner(1, 0, 0), tx), x10 = mix(corner(0, 1, 0), corner(1, 1, 0), tx);
    const double x01 = mix(corner(0, 0, 1), corner(1, 0, 1), tx), x11 = mix(corner(0, 1, 1), corner(1, 1, 1), tx);
    return mix(mix(x00, x10, ty), mix(x01, x11, ty), tz);
}

VoxTables bench_tables() {
    VoxTables tables;
    const auto block = [&](Block id, uint32_t flags, uint32_t top, uint32_t side, uint32_t bottom) {
        tables.flags[id] = flags;
        tables.tiles[id] = {top, side, bottom};
    };
    block(stone, vox_opaque, 1, 1, 1);
    block(dirt, vox_opaque, 2, 2, 2);
    block(grass, vox_opaque, 0, 3, 2);
    block(sand, vox_opaque, 18, 18, 18);
    block(lamp, vox_opaque | vox_emitter, 40, 40, 40);
    block(torch, vox_cross | vox_emitter, 0, 80, 0);
    block(plant, vox_cross, 0, 39, 0);
    block(glass, vox_translucent, 49, 49, 49);
    block(slab, 0, 6, 5, 6);
    // Slabs have no flags and one box of half height instead of a full cube.
    tables.boxes[slab] = {VoxBox{0, 0, 0, 1, 0.5, 1}};
    block(water, vox_translucent, 205, 205, 205);
    return tables;
}

void build_terrain(VoxWorld& world) {
    uint8_t* cells = world.data();
    const auto at = [&](uint32_t x, uint32_t y, uint32_t z) -> uint8_t& {
        // x varies fastest, then z, then y: cell (1, 2, 3) is at 1 + 64 × (2 + 64 × 3) = 12417.
        return cells[x + world_size * (z + world_size * y)];
    };
    for (uint32_t z = 0; z < world_size; ++z) {
        for (uint32_t x = 0; x < world_size; ++x) {
            // The second sample uses y 7 so that it reads a different noise field from the first,
            // at a shorter period.
            const double hills = value_noise(x, 0, z, 24) * 40 + value_noise(x, 7, z, 7) * 8;
            const auto ground = static_cast<uint32_t>(34 + hills);  // 34 to 82
            for (uint32_t y = 0; y < ground; ++y) {
                // Caves start above y 4, so the bottom five layers stay solid.
                const bool cave = y > 4 && value_noise(x, y, z, 11) > 0.68;
                // With ground 60, y 0 to 55 is stone, 56 to 59 dirt, and y 59 is then replaced by
                // grass.
                uint8_t block = y + 4 < ground ? stone : dirt;
                if (y + 1 == ground) block = ground <= sea_level + 1 ? sand : grass;
                at(x, y, z) = cave ? uint8_t{air} : block;
            }
            // Only space above the ground is flooded; caves below it stay air.
            for (uint32_t y = ground; y < sea_level; ++y) at(x, y, z) = water;
            // Out of each 100 rolls, 12 give a plant, 2 a torch, 2 a slab and 1 glass, on dry land
            // with room above.
            const uint32_t roll = hash3(x, 1, z) % 100;
            if (ground >= sea_level && ground + 1 < world_height) {
                if (roll < 12) at(x, ground, z) = plant;
                else if (roll < 14) at(x, ground, z) = torch;
                else if (roll < 16) at(x, ground, z) = slab;
                else if (roll < 17) at(x, ground, z) = glass;
            }
        }
    }
    // Lamps on cave floors.
    for (uint32_t y = 5; y + 1 < world_height; ++y) {
        for (uint32_t z = 0; z < world_size; ++z) {
            for (uint32_t x = 0; x < world_size; ++x) {
                // The y loop starts at 5 so that y - 1 never underflows.
                if (at(x, y, z) == air && at(x, y - 1, z) == stone && hash3(x, y, z) % 60 == 0) at(x, y - 1, z) = lamp;
            }
        }
    }
}

}  // namespace

int main() {
    VoxWorld world;
    // The world must be sized before build_terrain writes through data().
    reset_vox_world(world, world_size, world_height);
    build_terrain(world);
    const VoxTables tables = bench_tables();

    // A few dug cells per call, as a game passes while blocks change.
    std::vector<uint32_t> cells, ids;
    std::vector<float> levels;
    for (uint32_t i = 0; i < 8; ++i) {
        // Eight cells on a diagonal: x 20 + i, z 20, y 60 + i, each set to id 0 with level 0.88.
        cells.push_back((20 + i) + world_size * (20 + world_size * (60 + i)));
        ids.push_back(0);
        levels.push_back(0.88f);
    }

    const std::vector<std::pair<int32_t, int32_t>> chunks{{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    size_t vertices = 0, bytes = 0;
    // A warm-up pass that also gathers the average vertex count (without overrides) and output
    // size (with them) for the report.
    for (const auto& [cx, cz] : chunks) {
        const VoxMesh mesh = mesh_vox_chunk(world, tables, cx, cz, {});
        for (const VoxSubMesh& part : mesh.parts) vertices += part.vertex_count();
        bytes += mesh_chunk_with_overrides(&world, &tables, cx, cz, &cells, &ids, &levels).size();
    }

    std::vector<double> rates;
    // Seven rounds of at least 0.3 s each; the median rate is reported.
    for (int round = 0; round < 7; ++round) {
        const auto start = std::chrono::steady_clock::now();
        size_t meshed = 0;
        double seconds = 0;
        do {
            const auto& [cx, cz] = chunks[meshed % chunks.size()];
            const VoxMeshOutput out = mesh_chunk_with_overrides(&world, &tables, cx, cz, &cells, &ids, &levels);
            // An output shorter than 28 bytes ends the benchmark with status 1.
            if (out.size() < 28) return 1;
            ++meshed;
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } while (seconds < 0.3);
        rates.push_back(static_cast<double>(meshed) / seconds);
    }
    const double median = qz::bench::median(rates);
    std::printf("vox_mesh: 16x16x%u chunks of varied terrain (caves, lamps, water): %.0f chunks/s "
                "(%.3f ms per chunk; %zu vertices and %zu bytes per chunk on average)\n",
                world_height, median, 1000.0 / median, vertices / chunks.size(), bytes / chunks.size());
    return 0;
}
