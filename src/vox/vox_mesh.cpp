#include "vox/vox_mesh.h"

#include <algorithm>
#include <bit>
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

// One quad's four vertices and its six indices, appended to a sub-mesh in
// one go. Positions and shades are converted by the caller.
struct Quad {
    std::array<float, 12> positions;
    std::array<float, 8> uvs;
    std::array<float, 4> shades;
    float light = 0;
    // Splits the quad along corners 1 and 3 instead of 0 and 2.
    bool flipped = false;
};

// Grows a list by a few values; push_back's inline path costs less than a
// range insert's call.
template <class T, size_t N>
void append_values(std::vector<T>& list, const std::array<T, N>& values) {
    for (const T& value : values) list.push_back(value);
}

void append_quad(VoxSubMesh& part, const Quad& quad) {
    const auto first = static_cast<uint32_t>(part.vertex_count());
    append_values(part.positions, quad.positions);
    append_values(part.uvs, quad.uvs);
    append_values(part.shades, quad.shades);
    append_values(part.lights, std::array<float, 4>{quad.light, quad.light, quad.light, quad.light});
    append_values(part.indices,
                  quad.flipped ? std::array<uint32_t, 6>{first + 1, first + 2, first + 3, first + 1, first + 3, first}
                               : std::array<uint32_t, 6>{first, first + 1, first + 2, first, first + 2, first + 3});
}

size_t step(size_t at, int64_t delta) { return static_cast<size_t>(static_cast<int64_t>(at) + delta); }

constexpr std::array<int64_t, 3> axis_strides{static_cast<int64_t>(VoxSlab::stride_x),
                                              static_cast<int64_t>(VoxSlab::stride_y),
                                              static_cast<int64_t>(VoxSlab::stride_z)};

constexpr int64_t face_step(const VoxFace& face) {
    return face.direction[0] * axis_strides[axis_x] + face.direction[1] * axis_strides[axis_y] +
           face.direction[2] * axis_strides[axis_z];
}

// Per face, the steps from its front cell to the cells that darken each
// corner: the two beside it towards the corner and the one between.
struct CornerSteps {
    std::array<int64_t, 4> first, second, diagonal;
};

constexpr std::array<CornerSteps, 6> corner_steps = [] {
    std::array<CornerSteps, 6> steps{};
    for (size_t f = 0; f < vox_faces.size(); ++f) {
        const VoxFace& face = vox_faces[f];
        for (size_t k = 0; k < 4; ++k) {
            const auto& corner = face.corners[k];
            const int64_t first = (corner[face.occlusion_first] ? 1 : -1) * axis_strides[face.occlusion_first];
            const int64_t second = (corner[face.occlusion_second] ? 1 : -1) * axis_strides[face.occlusion_second];
            steps[f].first[k] = first;
            steps[f].second[k] = second;
            steps[f].diagonal[k] = first + second;
        }
    }
    return steps;
}();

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

// How the mesher draws a block, from the table's flags and boxes.
enum class BlockShape : uint8_t { none, cross, boxes, cube };

struct BlockTraits {
    BlockShape shape = BlockShape::none;
    bool opaque = false;
    bool translucent = false;
    bool emitter = false;
};

// A tile's texture coordinates at the cell's edges (0 and 1), the ones that
// cubes and crosses use, computed once per tile and mesh.
struct TileEdges {
    float u0, u1, v0, v1;
};

// Meshes the cells of a chunk slab by slab, from the block cache and light
// grid filled for each slab.
class SlabMesher {
public:
    SlabMesher(const VoxWorld& world, const VoxTables& tables, const VoxSlab& slab, const VoxLight& light,
               VoxMesh& mesh, size_t answer_limit)
        : tables_(tables), slab_(slab), light_(light), mesh_(mesh), height_(world.height), limit_(answer_limit) {
        for (size_t block = 0; block < traits_.size(); ++block) {
            const auto id = static_cast<uint8_t>(block);
            BlockTraits& traits = traits_[block];
            traits.opaque = tables.has(id, vox_opaque);
            traits.translucent = tables.has(id, vox_translucent);
            traits.emitter = tables.has(id, vox_emitter);
            if (block == 0 || tables.has(id, vox_hidden)) {
                traits.shape = BlockShape::none;
            } else if (tables.has(id, vox_cross)) {
                traits.shape = BlockShape::cross;
            } else if (!tables.boxes[block].empty()) {
                traits.shape = BlockShape::boxes;
            } else {
                traits.shape = BlockShape::cube;
            }
        }
    }

    // Whether the answer has grown past the limit.
    bool over_limit() const { return vox_mesh_answer_size(mesh_, 0) > limit_; }

    // Meshes layers begin..end - 1 of the chunk's columns, cell by cell in
    // y, z, x order; false as soon as the answer passes the limit. Air adds
    // nothing, and neither does a cube whose six neighbours are all opaque,
    // so the cells worth a look are found from bit masks, row by row.
    bool mesh_layers(const ChunkSpan& span, int64_t begin, int64_t end) {
        // Bit i of a row's masks is the cell x_first - 1 + i.
        const auto width = static_cast<size_t>(span.x_last - span.x_first);
        const auto rows_z = static_cast<size_t>(span.z_last - span.z_first) + 2;
        const auto rows_y = static_cast<size_t>(end - begin) + 2;
        row_masks_.resize(rows_y * rows_z);
        for (size_t ry = 0; ry < rows_y; ++ry) {
            for (size_t rz = 0; rz < rows_z; ++rz) {
                const size_t first = slab_.index(span.x_first - 1, begin - 1 + static_cast<int64_t>(ry),
                                                 span.z_first - 1 + static_cast<int64_t>(rz));
                // Rows around the chunk's own only need to say what is opaque.
                RowMasks masks;
                if (ry == 0 || ry + 1 == rows_y || rz == 0 || rz + 1 == rows_z) {
                    for (size_t i = 0; i < width + 2; ++i)
                        masks.opaque |= uint32_t{traits_[slab_.block(first + i)].opaque} << i;
                } else {
                    for (size_t i = 0; i < width + 2; ++i) {
                        const BlockTraits& traits = traits_[slab_.block(first + i)];
                        masks.opaque |= uint32_t{traits.opaque} << i;
                        masks.drawn |= uint32_t{traits.shape != BlockShape::none} << i;
                        masks.cube |= uint32_t{traits.shape == BlockShape::cube} << i;
                    }
                }
                row_masks_[ry * rows_z + rz] = masks;
            }
        }
        for (int64_t y = begin; y < end; ++y) {
            for (int64_t z = span.z_first; z < span.z_last; ++z) {
                const size_t row = static_cast<size_t>(y - begin + 1) * rows_z + static_cast<size_t>(z - span.z_first + 1);
                const RowMasks& masks = row_masks_[row];
                const uint32_t buried = (masks.opaque << 1) & (masks.opaque >> 1) & row_masks_[row - rows_z].opaque &
                                        row_masks_[row + rows_z].opaque & row_masks_[row - 1].opaque &
                                        row_masks_[row + 1].opaque;
                // The chunk's own cells are bits 1 to width.
                uint32_t cells = masks.drawn & ~(buried & masks.cube) & (((uint32_t{1} << width) - 1) << 1);
                while (cells != 0) {
                    const int bit = std::countr_zero(cells);
                    cells &= cells - 1;
                    if (mesh_cell(span.x_first - 1 + bit, y, z) && over_limit()) return false;
                }
            }
        }
        return true;
    }

    // False when the cell can add nothing.
    bool mesh_cell(int64_t x, int64_t y, int64_t z) {
        const size_t at = slab_.index(x, y, z);
        const uint8_t block = slab_.block(at);
        switch (traits_[block].shape) {
            case BlockShape::none: return false;
            case BlockShape::cross: add_cross(x, y, z, block, cell_jitter(x, y, z)); return true;
            case BlockShape::boxes: add_boxes(x, y, z, at, block, cell_jitter(x, y, z)); return true;
            case BlockShape::cube: add_full_block(x, y, z, at, block); return true;
        }
        return false;
    }

private:
    bool opaque(size_t at) const { return traits_[slab_.block(at)].opaque; }

    float light_value(int64_t x, int64_t y, int64_t z) const {
        return static_cast<float>(light_.level(x, y, z)) / static_cast<float>(vox_full_light);
    }

    const TileEdges& tile_edges(uint8_t block, VoxTile slot) {
        const size_t key = size_t{block} * 3 + slot;
        if (!tile_known_[key]) {
            const AtlasTile tile = atlas_tile(tables_, tables_.tiles[block][slot]);
            tile_edges_[key] = {tile.u(0), tile.u(1), tile.v(0), tile.v(1)};
            tile_known_[key] = true;
        }
        return tile_edges_[key];
    }

    void add_cross(int64_t x, int64_t y, int64_t z, uint8_t block, double jitter) {
        VoxSubMesh& part = mesh_.parts[part_cross];
        const TileEdges& tile = tile_edges(block, tile_side);
        constexpr double quads[2][4] = {{0.15, 0.15, 0.85, 0.85}, {0.85, 0.15, 0.15, 0.85}};
        const auto cx = static_cast<double>(x);
        const auto cy = static_cast<double>(y);
        const auto cz = static_cast<double>(z);
        Quad quad;
        quad.light = traits_[block].emitter ? 1.0f : light_value(x, y, z);
        quad.uvs = {tile.u0, tile.v0, tile.u1, tile.v0, tile.u1, tile.v1, tile.u0, tile.v1};
        quad.shades.fill(saturate_f32(jitter));
        for (const auto& q : quads) {
            const float x0 = saturate_f32(cx + q[0]), z0 = saturate_f32(cz + q[1]);
            const float x1 = saturate_f32(cx + q[2]), z1 = saturate_f32(cz + q[3]);
            const float y0 = saturate_f32(cy), y1 = saturate_f32(cy + 1);
            quad.positions = {x0, y0, z0, x1, y0, z1, x1, y1, z1, x0, y1, z0};
            append_quad(part, quad);
        }
    }

    void add_boxes(int64_t x, int64_t y, int64_t z, size_t at, uint8_t block, double jitter) {
        VoxSubMesh& part = mesh_.parts[part_solid];
        const std::array<double, 3> cell{static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
        Quad quad;
        quad.light = light_value(x, y, z);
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
                for (size_t k = 0; k < 4; ++k) {
                    const auto& corner = face.corners[k];
                    std::array<double, 3> point{};
                    for (size_t axis = 0; axis < 3; ++axis) point[axis] = corner[axis] ? high[axis] : low[axis];
                    for (size_t axis = 0; axis < 3; ++axis) quad.positions[3 * k + axis] = saturate_f32(cell[axis] + point[axis]);
                    quad.uvs[2 * k] = tile.u(point[face.u]);
                    quad.uvs[2 * k + 1] = tile.v(point[face.v]);
                    quad.shades[k] = saturate_f32(face.shade * jitter);
                }
                append_quad(part, quad);
            }
        }
    }

    // Occlusion level 0 to 3 of each corner of face f whose front cell is
    // at `front`.
    std::array<int, 4> corner_occlusion(size_t f, size_t front) const {
        const CornerSteps& steps = corner_steps[f];
        std::array<int, 4> levels{};
        for (size_t k = 0; k < 4; ++k) {
            const bool side1 = opaque(step(front, steps.first[k]));
            const bool side2 = opaque(step(front, steps.second[k]));
            const bool diagonal = opaque(step(front, steps.diagonal[k]));
            levels[k] = side1 && side2 ? 0 : 3 - int{side1} - int{side2} - int{diagonal};
        }
        return levels;
    }

    // A cube's faces; buried cubes never come here (see mesh_layers).
    void add_full_block(int64_t x, int64_t y, int64_t z, size_t at, uint8_t block) {
        static constexpr std::array<int64_t, 6> face_steps = [] {
            std::array<int64_t, 6> steps{};
            for (size_t f = 0; f < vox_faces.size(); ++f) steps[f] = face_step(vox_faces[f]);
            return steps;
        }();
        const BlockTraits& traits = traits_[block];
        const bool translucent = traits.translucent;
        const bool emitter = traits.emitter;
        const bool water = block == tables_.water;
        VoxSubMesh& part = mesh_.parts[translucent ? part_translucent : part_solid];
        const double jitter = cell_jitter(x, y, z);

        double top = 1;
        if (water && !(y + 1 < height_ && slab_.block(at + VoxSlab::stride_y) == tables_.water)) {
            top = slab_.level(at);
        }
        // Positions within a world of 32-bit size fit a float exactly as
        // the saturating conversion would give them; heights may come from
        // water levels and are converted with it.
        const auto fx = static_cast<double>(x);
        const auto fz = static_cast<double>(z);
        const std::array<float, 2> xs{static_cast<float>(fx), static_cast<float>(fx + 1)};
        const std::array<float, 2> zs{static_cast<float>(fz), static_cast<float>(fz + 1)};
        const float y_top = saturate_f32(static_cast<double>(y) + top);
        Quad quad;
        for (size_t f = 0; f < vox_faces.size(); ++f) {
            const VoxFace& face = vox_faces[f];
            const size_t front = step(at, face_steps[f]);
            const uint8_t neighbour = slab_.block(front);
            if (traits_[neighbour].opaque) continue;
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

            quad.light = emitter ? 1.0f
                                 : light_value(x + face.direction[0], y + face.direction[1], z + face.direction[2]);
            std::array<int, 4> occlusion{3, 3, 3, 3};
            if (!translucent && !emitter) occlusion = corner_occlusion(f, front);
            const TileEdges& tile = tile_edges(block, face.tile);
            const float y_low = lower == 0 ? static_cast<float>(y) : saturate_f32(static_cast<double>(y) + lower);
            for (size_t k = 0; k < 4; ++k) {
                const auto& corner = face.corners[k];
                quad.positions[3 * k] = xs[corner[0]];
                quad.positions[3 * k + 1] = corner[1] ? y_top : y_low;
                quad.positions[3 * k + 2] = zs[corner[2]];
                quad.uvs[2 * k] = corner[face.u] ? tile.u1 : tile.u0;
                quad.uvs[2 * k + 1] = corner[face.v] ? tile.v1 : tile.v0;
                quad.shades[k] = static_cast<float>(
                    vox_occlusion_factors[static_cast<size_t>(occlusion[k])] * face.shade * jitter);
            }
            quad.flipped = occlusion[0] + occlusion[2] < occlusion[1] + occlusion[3];
            append_quad(part, quad);
        }
    }

    const VoxTables& tables_;
    const VoxSlab& slab_;
    const VoxLight& light_;
    VoxMesh& mesh_;
    int64_t height_;
    size_t limit_;
    std::array<BlockTraits, 256> traits_{};
    std::array<TileEdges, 256 * 3> tile_edges_;  // valid where tile_known_ says so
    std::array<bool, 256 * 3> tile_known_{};
    // Per row of cells: which are opaque, drawn at all, and cubes.
    struct RowMasks {
        uint32_t opaque = 0;
        uint32_t drawn = 0;
        uint32_t cube = 0;
    };
    std::vector<RowMasks> row_masks_;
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
    SlabMesher mesher(world, tables, slab, light, mesh, limits.answer_bytes);
    for (int64_t begin = bottom; begin < top; begin += slab_layers) {
        const int64_t end = std::min(begin + slab_layers, top);
        slab.fill(world, overrides, x0, z0, begin, end);
        light.flood(world, tables, slab, x0, z0, begin, end);
        if (!mesher.mesh_layers(span, begin, end)) {
            for (VoxSubMesh& part : mesh.parts) part.clear();
            return false;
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
