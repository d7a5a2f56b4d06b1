#pragma once
// The chunk mesher: one 16 x 16 column of the voxel store becomes three
// triangle sub-meshes (opaque and box blocks, cross blocks, translucent
// blocks) with texture coordinates, shades and light values, plus the
// centres of emitting cells, all written as one little-endian byte array.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "vox/vox_tables.h"
#include "vox/vox_world.h"

namespace qz {

// A cell whose block and water level replace the store's for one mesh; a
// later entry for the same cell replaces an earlier one.
struct VoxOverride {
    uint32_t cell = 0;  // cell index as in the store
    uint8_t block = 0;
    float level = 0.88f;
};
using VoxOverrides = std::vector<VoxOverride>;

struct VoxSubMesh {
    std::vector<float> positions;  // x, y, z per vertex, in cells
    std::vector<float> uvs;        // u, v per vertex
    std::vector<float> shades;
    std::vector<float> lights;     // 0 to 1
    std::vector<uint32_t> indices; // six per quad, from the sub-mesh's first vertex

    size_t vertex_count() const { return shades.size(); }
    void clear();
    // Gives the lists' memory back when they hold more than `vertices`.
    void release_if_larger_than(size_t vertices);
};

enum VoxPart : uint8_t { part_solid = 0, part_cross = 1, part_translucent = 2 };

struct VoxMesh {
    std::array<VoxSubMesh, 3> parts;
};

// The bytes handed to the script: seven u32 counts (V0, I0, V1, I1, V2, I2,
// points), each sub-mesh's positions, uvs, shades, lights and indices, then
// the points.
using VoxMeshOutput = std::vector<uint8_t>;

// The longest chunk answer: a mesh that would pass it is given up as soon as
// it does, and the answer is empty. Real chunks stay far below it (a chunk
// of 16 x 16 x 256 cross blocks takes 18 MB).
inline constexpr size_t vox_mesh_answer_limit = size_t{256} << 20;

struct VoxMeshLimits {
    // Layers meshed at a time: the light grid and the block cache hold one
    // such slab plus the light's reach, however tall the world.
    uint32_t slab_layers = 128;
    size_t answer_bytes = vox_mesh_answer_limit;
};

// Bytes of the answer for this mesh and number of emitter points.
size_t vox_mesh_answer_size(const VoxMesh& mesh, size_t point_count);

// Overrides from the script's arrays: only when both cells and ids are given;
// the low byte of each id, and 0.88 where levels is missing or shorter.
VoxOverrides collect_vox_overrides(const std::vector<uint32_t>* cells, const std::vector<uint32_t>* ids,
                                   const std::vector<float>* levels);

// An empty mesh when the answer would pass the limit.
VoxMesh mesh_vox_chunk(const VoxWorld& world, const VoxTables& tables, int32_t cx, int32_t cz,
                       const VoxOverrides& overrides, VoxMeshLimits limits = {});
// The same into an existing mesh, reusing its lists' memory; false (and an
// empty mesh) when the answer would pass the limit.
bool mesh_vox_chunk_into(VoxMesh& mesh, const VoxWorld& world, const VoxTables& tables, int32_t cx, int32_t cz,
                         const VoxOverrides& overrides, VoxMeshLimits limits = {});

// Centres of the chunk's emitting cells in the store (overrides do not
// count), z, then x, then y ascending; x, y, z per point. None as soon as
// more than `max_points` are found.
std::optional<std::vector<float>> find_vox_emitters(const VoxWorld& world, const VoxTables& tables, int32_t cx,
                                                    int32_t cz, size_t max_points = SIZE_MAX);

VoxMeshOutput write_vox_mesh_output(const VoxMesh& mesh, const std::vector<float>& points);

// The whole call: empty bytes when the store or the table does not exist,
// and, with one line on standard error, when the answer would pass the limit.
VoxMeshOutput mesh_chunk_with_overrides(const VoxWorld* world, const VoxTables* tables, int32_t cx, int32_t cz,
                                        const std::vector<uint32_t>* cells, const std::vector<uint32_t>* ids,
                                        const std::vector<float>* levels, VoxMeshLimits limits = {});

}  // namespace qz
