#include "vox/vox_mesh.h"

#include <algorithm>
#include <cmath>

#include "bridge/bridge_value.h"
#include "vox/vox_faces.h"
#include "vox/vox_light.h"
#include "vox/vox_slab.h"

namespace qz {
namespace {


// Position of a tile in the atlas, and texture coordinates within it with a
// 0.01 inset on every side (v = 1 at the top of the texture).
struct AtlasTile {
    double col = 0;
    double row = 0;
    double cols = 16;
    double rows = 16;

    float u(double a) const { return saturate_f32((col + 0.01 + 0.98 * a) / cols); }
    float v(double b) const { return saturate_f32(1 - (row + 1 - 0.01 - 0.98 * b) / rows); }
};

AtlasTile atlas_tile(const VoxTables& tables, uint32_t tile) {
    const double number = tile;
    return {std::fmod(number, tables.cols), std::floor(number / tables.cols), tables.cols, tables.rows};
}

// A small per-cell brightness variation, 0.98 to 1.02375.
double cell_jitter(int64_t x, int64_t y, int64_t z) {
    const auto ux = static_cast<uint64_t>(x);
    const auto uy = static_cast<uint64_t>(y);
    const auto uz = static_cast<uint64_t>(z);
    return static_cast<double>(((5 * ux) ^ (7 * uz) ^ (7 * uy)) & 7) / 160 + 0.98;
}

void push_vertex(VoxSubMesh& part, double x, double y, double z, float u, float v, double shade, float light) {
    part.positions.insert(part.positions.end(), {saturate_f32(x), saturate_f32(y), saturate_f32(z)});
    part.uvs.insert(part.uvs.end(), {u, v});
    part.shades.push_back(saturate_f32(shade));
    part.lights.push_back(light);
}

// Two triangles over four vertices from `first`; `flipped` splits the quad
// along corners 1 and 3 instead of 0 and 2.
void push_quad_indices(VoxSubMesh& part, uint32_t first, bool flipped) {
    if (flipped) {
        part.indices.insert(part.indices.end(), {first + 1, first + 2, first + 3, first + 1, first + 3, first});
    } else {
        part.indices.insert(part.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
}

size_t step(size_t at, int64_t delta) { return static_cast<size_t>(static_cast<int64_t>(at) + delta); }

constexpr std::array<int64_t, 3> axis_strides{static_cast<int64_t>(VoxSlab::stride_x),
                                              static_cast<int64_t>(VoxSlab::stride_y),
                                              static_cast<int64_t>(VoxSlab::stride_z)};

int64_t face_step(const VoxFace& face) {
    return face.direction[0] * axis_strides[axis_x] + face.direction[1] * axis_strides[axis_y] +
           face.direction[2] * axis_strides[axis_z];
}

// Whether a box face lies on the cell's boundary in its direction.
bool on_cell_boundary(size_t face, const VoxBox& box) {
    switch (face) {
        case face_top: return box.y1 == 1;
        case face_bottom: return box.y0 == 0;
        case face_east: return box.x1 == 1;
        case face_west: return box.x0 == 0;
        case face_south: return box.z1 == 1;
        default: return box.z0 == 0;
    }
}

// Meshes the cells of one slab from its block cache and light grid.
class SlabMesher {
public:
    SlabMesher(const VoxWorld& world, const VoxTables& tables, const VoxSlab& slab, const VoxLight& light,
               VoxMesh& mesh, size_t answer_limit)
        : tables_(tables), slab_(slab), light_(light), mesh_(mesh), height_(world.height), limit_(answer_limit) {}

    // Whether the answer has grown past the limit.
    bool over_limit() const { return vox_mesh_answer_size(mesh_, 0) > limit_; }

    void mesh_cell(int64_t x, int64_t y, int64_t z) {
        const size_t at = slab_.index(x, y, z);
        const uint8_t block = slab_.block(at);
        if (block == 0 || tables_.has(block, vox_hidden)) return;
        const double jitter = cell_jitter(x, y, z);
        if (tables_.has(block, vox_cross)) {
            add_cross(x, y, z, block, jitter);
        } else if (!tables_.boxes[block].empty()) {
            add_boxes(x, y, z, at, block, jitter);
        } else {
            add_full_block(x, y, z, at, block, jitter);
        }
    }

private:
    bool opaque(size_t at) const { return tables_.has(slab_.block(at), vox_opaque); }

    float light_value(int64_t x, int64_t y, int64_t z) const {
        return static_cast<float>(light_.level(x, y, z)) / static_cast<float>(vox_full_light);
    }

    void add_cross(int64_t x, int64_t y, int64_t z, uint8_t block, double jitter) {
        VoxSubMesh& part = mesh_.parts[part_cross];
        const float light = tables_.has(block, vox_emitter) ? 1.0f : light_value(x, y, z);
        const AtlasTile tile = atlas_tile(tables_, tables_.tiles[block][tile_side]);
        constexpr double quads[2][4] = {{0.15, 0.15, 0.85, 0.85}, {0.85, 0.15, 0.15, 0.85}};
        const auto cx = static_cast<double>(x);
        const auto cy = static_cast<double>(y);
        const auto cz = static_cast<double>(z);
        for (const auto& q : quads) {
            const auto first = static_cast<uint32_t>(part.vertex_count());
            push_vertex(part, cx + q[0], cy, cz + q[1], tile.u(0), tile.v(0), jitter, light);
            push_vertex(part, cx + q[2], cy, cz + q[3], tile.u(1), tile.v(0), jitter, light);
            push_vertex(part, cx + q[2], cy + 1, cz + q[3], tile.u(1), tile.v(1), jitter, light);
            push_vertex(part, cx + q[0], cy + 1, cz + q[1], tile.u(0), tile.v(1), jitter, light);
            push_quad_indices(part, first, false);
        }
    }

    void add_boxes(int64_t x, int64_t y, int64_t z, size_t at, uint8_t block, double jitter) {
        VoxSubMesh& part = mesh_.parts[part_solid];
        const float light = light_value(x, y, z);
        const std::array<double, 3> cell{static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
        for (const VoxBox& box : tables_.boxes[block]) {
            // A block may have any number of boxes: one cell alone can pass the limit.
            if (over_limit()) return;
            const std::array<double, 3> low{box.x0, box.y0, box.z0};
            const std::array<double, 3> high{box.x1, box.y1, box.z1};
            for (size_t f = 0; f < vox_faces.size(); ++f) {
                const VoxFace& face = vox_faces[f];
                if (f == face_bottom && (box.y0 > 0 || y == 0)) continue;
                if (on_cell_boundary(f, box) && opaque(step(at, face_step(face)))) continue;
                const AtlasTile tile = atlas_tile(tables_, tables_.tiles[block][face.tile]);
                const auto first = static_cast<uint32_t>(part.vertex_count());
                for (const auto& corner : face.corners) {
                    std::array<double, 3> point{};
                    for (size_t axis = 0; axis < 3; ++axis) point[axis] = corner[axis] ? high[axis] : low[axis];
                    push_vertex(part, cell[0] + point[0], cell[1] + point[1], cell[2] + point[2],
                                tile.u(point[face.u]), tile.v(point[face.v]), face.shade * jitter, light);
                }
                push_quad_indices(part, first, false);
            }
        }
    }

    // Occlusion level 0 to 3 of each corner of a face whose front cell is at
    // `front`: the two cells beside it towards the corner and the one between.
    std::array<int, 4> corner_occlusion(const VoxFace& face, size_t front) const {
        std::array<int, 4> levels{};
        for (size_t k = 0; k < 4; ++k) {
            const auto& corner = face.corners[k];
            const int64_t first = (corner[face.occlusion_first] ? 1 : -1) * axis_strides[face.occlusion_first];
            const int64_t second = (corner[face.occlusion_second] ? 1 : -1) * axis_strides[face.occlusion_second];
            const bool side1 = opaque(step(front, first));
            const bool side2 = opaque(step(front, second));
            const bool diagonal = opaque(step(front, first + second));
            levels[k] = side1 && side2 ? 0 : 3 - int{side1} - int{side2} - int{diagonal};
        }
        return levels;
    }

    void add_full_block(int64_t x, int64_t y, int64_t z, size_t at, uint8_t block, double jitter) {
        const bool translucent = tables_.has(block, vox_translucent);
        const bool emitter = tables_.has(block, vox_emitter);
        const bool water = block == tables_.water;
        VoxSubMesh& part = mesh_.parts[translucent ? part_translucent : part_solid];

        double top = 1;
        if (water && !(y + 1 < height_ && slab_.block(at + VoxSlab::stride_y) == tables_.water)) {
            top = slab_.level(at);
        }
        for (size_t f = 0; f < vox_faces.size(); ++f) {
            const VoxFace& face = vox_faces[f];
            const size_t front = step(at, face_step(face));
            const uint8_t neighbour = slab_.block(front);
            if (tables_.has(neighbour, vox_opaque)) continue;
            double lower = 0;
            if (translucent && neighbour == block) {
                if (!(water && face.side)) continue;
                // Water beside lower water shows the part above the neighbour's level.
                const double level =
                    slab_.block(front + VoxSlab::stride_y) == tables_.water ? 1.0 : slab_.level(front);
                if (level >= top - 0.01) continue;
                lower = level;
            }
            if (f == face_bottom && y == 0) continue;

            const float light = emitter ? 1.0f
                                        : light_value(x + face.direction[0], y + face.direction[1],
                                                      z + face.direction[2]);
            std::array<int, 4> occlusion{3, 3, 3, 3};
            if (!translucent && !emitter) occlusion = corner_occlusion(face, front);
            const AtlasTile tile = atlas_tile(tables_, tables_.tiles[block][face.tile]);
            const auto first = static_cast<uint32_t>(part.vertex_count());
            for (size_t k = 0; k < 4; ++k) {
                const auto& corner = face.corners[k];
                const double shade = vox_occlusion_factors[static_cast<size_t>(occlusion[k])] * face.shade * jitter;
                push_vertex(part, static_cast<double>(x) + corner[0],
                            static_cast<double>(y) + (corner[1] ? top : lower), static_cast<double>(z) + corner[2],
                            tile.u(corner[face.u]), tile.v(corner[face.v]), shade, light);
            }
            push_quad_indices(part, first, occlusion[0] + occlusion[2] < occlusion[1] + occlusion[3]);
        }
    }

    const VoxTables& tables_;
    const VoxSlab& slab_;
    const VoxLight& light_;
    VoxMesh& mesh_;
    int64_t height_;
    size_t limit_;
};

// One past the highest layer to mesh: two layers above the chunk's highest
// non-air cell in the store, or 0 when the column is empty.
int64_t find_top(const VoxWorld& world, const ChunkSpan& span) {
    std::array<uint8_t, chunk_side> row{};
    const auto count = static_cast<size_t>(span.x_last - span.x_first);
    for (auto y = static_cast<int64_t>(vox_stored_layers(world)) - 1; y >= 0; --y) {
        for (int64_t z = span.z_first; z < span.z_last; ++z) {
            read_vox_row(world, static_cast<uint64_t>(y), static_cast<uint64_t>(z),
                         static_cast<uint64_t>(span.x_first), static_cast<uint64_t>(span.x_last), row.data());
            if (std::any_of(row.begin(), row.begin() + static_cast<ptrdiff_t>(count), [](uint8_t b) { return b != 0; })) {
                return std::min<int64_t>(y + 3, world.height);
            }
        }
    }
    return 0;
}

// The first layer to mesh: one below the lowest layer where the chunk and its
// one-cell border are not all opaque, for chunks that the world surrounds.
int64_t find_bottom(const VoxWorld& world, const VoxTables& tables, int32_t cx, int32_t cz, int64_t top) {
    const int64_t x0 = int64_t{cx} * chunk_side;
    const int64_t z0 = int64_t{cz} * chunk_side;
    const int64_t size = world.size;
    if (top <= 0 || x0 < 1 || z0 < 1 || x0 + chunk_side >= size || z0 + chunk_side >= size) return 0;
    std::array<uint8_t, chunk_side + 2> row{};
    for (int64_t y = 0; y < top; ++y) {
        for (int64_t z = z0 - 1; z <= z0 + chunk_side; ++z) {
            read_vox_row(world, static_cast<uint64_t>(y), static_cast<uint64_t>(z), static_cast<uint64_t>(x0 - 1),
                         static_cast<uint64_t>(x0 + chunk_side + 1), row.data());
            if (std::any_of(row.begin(), row.end(), [&](uint8_t b) { return !tables.has(b, vox_opaque); })) {
                return std::max<int64_t>(y - 1, 0);
            }
        }
    }
    return 0;
}

}  // namespace

void VoxSubMesh::clear() {
    positions.clear();
    uvs.clear();
    shades.clear();
    lights.clear();
    indices.clear();
}

void VoxSubMesh::release_if_larger_than(size_t vertices) {
    if (shades.capacity() <= vertices) return;
    *this = VoxSubMesh{};
}

size_t vox_mesh_answer_size(const VoxMesh& mesh, size_t point_count) {
    // Seven counts; per vertex a position, texture coordinates, a shade and
    // a light; per index and per point coordinate four bytes.
    constexpr size_t vertex_bytes = (3 + 2 + 1 + 1) * sizeof(float);
    size_t total = 7 * 4 + point_count * 12;
    for (const VoxSubMesh& part : mesh.parts) total += part.vertex_count() * vertex_bytes + part.indices.size() * 4;
    return total;
}

bool mesh_vox_chunk_into(VoxMesh& mesh, const VoxWorld& world, const VoxTables& tables, int32_t cx, int32_t cz,
                         const VoxOverrides& overrides, VoxMeshLimits limits) {
    for (VoxSubMesh& part : mesh.parts) part.clear();
    const ChunkSpan span = chunk_span(world, cx, cz);
    if (span.empty()) return true;
    const int64_t top = find_top(world, span);
    const int64_t bottom = find_bottom(world, tables, cx, cz, top);
    const int64_t slab_layers = std::clamp<int64_t>(limits.slab_layers, 1, 4096);
    const int64_t x0 = int64_t{cx} * chunk_side;
    const int64_t z0 = int64_t{cz} * chunk_side;

    // Light reaches 7 cells, so each slab needs only its own layers and 7 on
    // each side; the cells come out in the same order as in one pass. The
    // cache and the grid keep their memory from call to call.
    thread_local VoxSlab slab;
    thread_local VoxLight light;
    for (int64_t begin = bottom; begin < top; begin += slab_layers) {
        const int64_t end = std::min(begin + slab_layers, top);
        slab.fill(world, overrides, x0, z0, begin, end);
        light.flood(world, tables, slab, x0, z0, begin, end);
        SlabMesher mesher(world, tables, slab, light, mesh, limits.answer_bytes);
        for (int64_t y = begin; y < end; ++y) {
            for (int64_t z = span.z_first; z < span.z_last; ++z) {
                for (int64_t x = span.x_first; x < span.x_last; ++x) {
                    mesher.mesh_cell(x, y, z);
                    if (mesher.over_limit()) {
                        for (VoxSubMesh& part : mesh.parts) part.clear();
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

VoxMesh mesh_vox_chunk(const VoxWorld& world, const VoxTables& tables, int32_t cx, int32_t cz,
                       const VoxOverrides& overrides, VoxMeshLimits limits) {
    VoxMesh mesh;
    mesh_vox_chunk_into(mesh, world, tables, cx, cz, overrides, limits);
    return mesh;
}

}  // namespace qz
