/*
 * Turns one chunk into the byte answer handed to the script. mesh_chunk_with_overrides checks that
 * the store and table exist, gathers the overrides, meshes into a per-thread VoxMesh, then looks
 * for emitter points only within the bytes the mesh leaves under the limit. write_vox_mesh_output
 * lays out the counts, the sub-mesh lists and the points. After each call, lists past
 * kept_mesh_vertices are given back, so a rare huge chunk does not keep its memory.
 */
#include "vox/vox_mesh.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iostream>

#include "bridge/bridge_value.h"
#include "vox/vox_faces.h"
#include "vox/vox_slab.h"

namespace qz {
namespace {

// Lists longer than this are not kept for the next call.
constexpr size_t kept_mesh_vertices = 1 << 18;

}  // namespace

VoxOverrides collect_vox_overrides(const std::vector<uint32_t>* cells, const std::vector<uint32_t>* ids,
                                   const std::vector<float>* levels) {
    VoxOverrides overrides;
    // Cells sets the number of entries; where ids is shorter than cells, the remaining entries get
    // block 0.
    if (!cells || !ids) return overrides;
    overrides.reserve(cells->size());
    for (size_t i = 0; i < cells->size(); ++i) {
        VoxOverride entry;
        entry.cell = (*cells)[i];
        // Only the low byte counts: id 0x1234 becomes block 0x34.
        entry.block = i < ids->size() ? static_cast<uint8_t>((*ids)[i] & 0xff) : 0;
        entry.level = levels && i < levels->size() ? (*levels)[i] : vox_default_water_level;
        overrides.push_back(entry);
    }
    return overrides;
}

std::optional<std::vector<float>> find_vox_emitters(const VoxWorld& world, const VoxTables& tables, int32_t cx,
                                                    int32_t cz, size_t max_points) {
    std::vector<float> points;
    const ChunkSpan span = chunk_span(world, cx, cz);
    // A chunk wholly outside the world gives an empty list, not none.
    if (span.empty()) return points;
    // When no block type emits, the scan of every layer is skipped.
    if (std::none_of(tables.flags.begin(), tables.flags.end(), [](uint32_t f) { return (f & vox_emitter) != 0; })) {
        return points;
    }
    // The store is read layer by layer (its memory order), then the cells are
    // put in column order: z, then x, then y.
    struct Found {
        int64_t column;
        int64_t y;
    };
    std::vector<Found> found;
    std::array<uint8_t, chunk_side> row{};
    const int64_t width = span.x_last - span.x_first;
    const auto layers = static_cast<int64_t>(vox_stored_layers(world));
    for (int64_t y = 0; y < layers; ++y) {
        for (int64_t z = span.z_first; z < span.z_last; ++z) {
            read_vox_row(world, static_cast<uint64_t>(y), static_cast<uint64_t>(z),
                         static_cast<uint64_t>(span.x_first), static_cast<uint64_t>(span.x_last), row.data());
            for (int64_t i = 0; i < width; ++i) {
                if (tables.has(row[static_cast<size_t>(i)], vox_emitter)) {
                    found.push_back({(z - span.z_first) * chunk_side + i, y});
                }
            }
            // Checked once per row, so up to one row's cells may be added past max_points before
            // giving up.
            if (found.size() > max_points) return std::nullopt;
        }
    }
    // Stable, so each column's cells keep the ascending y order in which the layers were read.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.column < b.column; });
    points.reserve(found.size() * 3);
    for (const Found& cell : found) {
        const int64_t x = span.x_first + cell.column % chunk_side;
        const int64_t z = span.z_first + cell.column / chunk_side;
        points.insert(points.end(), {saturate_f32(static_cast<double>(x) + 0.5),
                                     saturate_f32(static_cast<double>(cell.y) + 0.5),
                                     saturate_f32(static_cast<double>(z) + 0.5)});
    }
    return points;
}

VoxMeshOutput write_vox_mesh_output(const VoxMesh& mesh, const std::vector<float>& points) {
    // The lists are copied byte for byte, so the host's order must already be the answer's.
    static_assert(std::endian::native == std::endian::little, "the mesh bytes are little-endian");
    std::array<uint64_t, 7> counts{};
    for (size_t p = 0; p < 3; ++p) {
        counts[2 * p] = mesh.parts[p].vertex_count();
        counts[2 * p + 1] = mesh.parts[p].indices.size();
    }
    // Points are stored as x, y, z triples.
    counts[6] = points.size() / 3;
    // Counts travel as u32; a mesh past that cannot be described.
    if (std::any_of(counts.begin(), counts.end(), [](uint64_t c) { return c > UINT32_MAX; })) return {};

    // The buffer is sized by vox_mesh_answer_size, so the writes below must follow exactly the
    // layout it counts.
    VoxMeshOutput bytes(vox_mesh_answer_size(mesh, counts[6]));
    uint8_t* out = bytes.data();
    for (uint64_t count : counts) {
        const auto value = static_cast<uint32_t>(count);
        std::memcpy(out, &value, 4);
        out += 4;
    }
    const auto append = [&out](const auto& list) {
        const size_t length = list.size() * sizeof(list[0]);
        // Empty lists are skipped, since their data() may be null.
        if (length > 0) std::memcpy(out, list.data(), length);
        out += length;
    };
    for (const VoxSubMesh& part : mesh.parts) {
        append(part.positions);
        append(part.uvs);
        append(part.shades);
        append(part.lights);
        append(part.indices);
    }
    append(points);
    return bytes;
}

VoxMeshOutput mesh_chunk_with_overrides(const VoxWorld* world, const VoxTables* tables, int32_t cx, int32_t cz,
                                        const std::vector<uint32_t>* cells, const std::vector<uint32_t>* ids,
                                        const std::vector<float>* levels, VoxMeshLimits limits) {
    if (!world || !world->made || !tables) return {};
    const VoxOverrides overrides = collect_vox_overrides(cells, ids, levels);
    // The lists are written into the answer, so their memory serves the next
    // call too, up to a bound that a single huge mesh cannot pin.
    thread_local VoxMesh mesh;
    VoxMeshOutput bytes;
    // On false the mesh is already empty and no emitter scan runs.
    bool fits = mesh_vox_chunk_into(mesh, *world, *tables, cx, cz, overrides, limits);
    if (fits) {
        const size_t mesh_bytes = vox_mesh_answer_size(mesh, 0);
        // Twelve bytes per point (three floats): with a 256 MiB limit and a 100 MiB mesh, at most
        // 156 MiB / 12 points are looked for.
        const size_t max_points = (limits.answer_bytes - std::min(limits.answer_bytes, mesh_bytes)) / 12;
        const auto points = find_vox_emitters(*world, *tables, cx, cz, max_points);
        // Checked again with the point count, since the mesh alone was measured with none.
        fits = points.has_value() && vox_mesh_answer_size(mesh, points->size() / 3) <= limits.answer_bytes;
        if (fits) bytes = write_vox_mesh_output(mesh, *points);
    }
    // Runs whether or not the answer fit, so the thread_local mesh never keeps oversized lists.
    for (VoxSubMesh& part : mesh.parts) part.release_if_larger_than(kept_mesh_vertices);
    if (!fits) {
        // One line naming the chunk and the byte limit.
        std::cerr << "воксели: сетка чанка " << cx << ", " << cz << " больше " << limits.answer_bytes
                  << " байт, ответ пуст" << std::endl;
    }
    return bytes;
}

}  // namespace qz
