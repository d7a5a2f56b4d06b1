#pragma once
// Helpers of the voxel tests: a world with its table built in place, and a
// reader that takes mesh bytes apart again, checking their layout.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "vox/vox_mesh.h"
#include "vox/vox_tables.h"
#include "vox/vox_world.h"

namespace qz::test {

struct MeshPart {
    std::vector<float> positions, uvs, shades, lights;
    std::vector<uint32_t> indices;
    size_t vertices() const { return shades.size(); }
};

struct MeshBytes {
    std::array<MeshPart, 3> parts;
    std::vector<float> points;
};

// The mesh bytes taken apart; none when the counts disagree with the length.
inline std::optional<MeshBytes> read_mesh_bytes(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 28) return std::nullopt;
    uint32_t counts[7];
    std::memcpy(counts, bytes.data(), sizeof counts);
    size_t expected = 28 + size_t{counts[6]} * 12;
    for (int p = 0; p < 3; ++p) expected += size_t{counts[2 * p]} * 28 + size_t{counts[2 * p + 1]} * 4;
    if (expected != bytes.size()) return std::nullopt;
    MeshBytes mesh;
    size_t at = 28;
    auto take = [&](auto& list, size_t count) {
        list.resize(count);
        if (count) std::memcpy(list.data(), bytes.data() + at, count * sizeof(list[0]));
        at += count * sizeof(list[0]);
    };
    for (int p = 0; p < 3; ++p) {
        MeshPart& part = mesh.parts[p];
        take(part.positions, size_t{counts[2 * p]} * 3);
        take(part.uvs, size_t{counts[2 * p]} * 2);
        take(part.shades, counts[2 * p]);
        take(part.lights, counts[2 * p]);
        take(part.indices, counts[2 * p + 1]);
    }
    take(mesh.points, size_t{counts[6]} * 3);
    return mesh;
}

// A world and a table of blocks for one test.
struct TestWorld {
    VoxWorld world;
    VoxTables tables;

    TestWorld(uint32_t size, uint32_t height) { reset_vox_world(world, size, height); }

    void set(uint32_t x, uint32_t y, uint32_t z, uint8_t block) { world.cells[cell(x, y, z)] = block; }
    uint32_t cell(uint32_t x, uint32_t y, uint32_t z) const {
        return x + world.size * (z + world.size * y);
    }
    void block(uint8_t id, uint32_t flags, std::array<uint32_t, 3> tiles = {0, 0, 0}) {
        tables.flags[id] = flags;
        tables.tiles[id] = tiles;
    }
    // Fills layers [y0, y1) of the whole world with one block.
    void fill_layers(uint32_t y0, uint32_t y1, uint8_t id) {
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t z = 0; z < world.size; ++z)
                for (uint32_t x = 0; x < world.size; ++x) set(x, y, z, id);
    }

    std::vector<uint8_t> mesh_bytes(int32_t cx, int32_t cz, const std::vector<uint32_t>* cells = nullptr,
                                    const std::vector<uint32_t>* ids = nullptr,
                                    const std::vector<float>* levels = nullptr, VoxMeshLimits limits = {}) const {
        return mesh_chunk_with_overrides(&world, &tables, cx, cz, cells, ids, levels, limits);
    }
    MeshBytes mesh(int32_t cx, int32_t cz, const std::vector<uint32_t>* cells = nullptr,
                   const std::vector<uint32_t>* ids = nullptr, const std::vector<float>* levels = nullptr) const {
        return read_mesh_bytes(mesh_bytes(cx, cz, cells, ids, levels)).value();
    }
};

using Point = std::array<float, 3>;
using Quad = std::array<Point, 4>;

// Corner offsets of the faces in vertex order: top, bottom, +x, -x, +z, -z.
inline constexpr int corners[6][4][3] = {
    {{0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
    {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},
    {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}},
};
inline constexpr double face_shades[6] = {1.0, 0.45, 0.72, 0.72, 0.85, 0.6};

inline Quad face_quad(int face, float x, float y, float z) {
    Quad quad{};
    for (int k = 0; k < 4; ++k) {
        quad[k] = {x + corners[face][k][0], y + corners[face][k][1], z + corners[face][k][2]};
    }
    return quad;
}

inline Point vertex(const MeshPart& part, size_t v) {
    return {part.positions[3 * v], part.positions[3 * v + 1], part.positions[3 * v + 2]};
}

// The first vertex of the quad with exactly these corners in this order.
inline std::optional<size_t> find_quad(const MeshPart& part, const Quad& quad) {
    for (size_t first = 0; first + 4 <= part.vertices(); first += 4) {
        bool same = true;
        for (size_t k = 0; k < 4 && same; ++k) same = vertex(part, first + k) == quad[k];
        if (same) return first;
    }
    return std::nullopt;
}

// Jitter of a cell, as the mesher computes it.
inline double jitter_of(uint64_t x, uint64_t y, uint64_t z) {
    return static_cast<double>(((5 * x) ^ (7 * z) ^ (7 * y)) & 7) / 160 + 0.98;
}

}  // namespace qz::test
