/*
 * Keeps one GPU vertex buffer and one index buffer per geometry id and refreshes them from queued
 * updates. update writes into the existing buffers when both still fit. Otherwise it allocates new
 * buffers sized by the capacity helpers and replaces the record. find answers a pointer into the
 * map, which an update of the same id overwrites and a removal invalidates.
 */
#include "gfx/geometry_store.h"

#include <algorithm>
#include <span>

#include "gfx/pending_geometry.h"

namespace qz {

// Rounds up to a multiple of 16: 1 gives 16, 16 stays 16, 17 gives 32, and 0 stays 0.
uint64_t ceil16(uint64_t bytes) { return (bytes + 15) / 16 * 16; }

uint64_t new_vertex_capacity(uint64_t vertex_bytes, bool grown) {
    // Growth adds half again with the half rounded up, then rounds to 16: 100 bytes grown gives
    // 150, then 160; 44 bytes new gives 48.
    return grown ? ceil16(vertex_bytes + vertex_bytes / 2 + (vertex_bytes % 2)) : ceil16(vertex_bytes);
}

uint64_t new_index_capacity(uint64_t index_bytes, bool grown) {
    uint64_t bytes = grown ? index_bytes + index_bytes / 2 + (index_bytes % 2) : index_bytes;
    // The floor of 16 keeps an index buffer from being zero-sized even with no indices; 12 bytes
    // grown gives 18, then 32.
    return std::max<uint64_t>(16, ceil16(bytes));
}

void GeometryStore::update(const PendingGeometry& geometry) {
    if (geometry.vertices.empty()) {
        records_.erase(geometry.id);
        return;
    }
    // Whole vertices only; a trailing partial record is not drawn.
    size_t vertex_floats = geometry.vertices.size() / geometry_vertex_floats * geometry_vertex_floats;
    auto vertex_bytes = std::as_bytes(std::span<const float>(geometry.vertices.data(), vertex_floats));
    auto index_bytes = std::as_bytes(std::span<const uint32_t>(geometry.indices));
    auto found = records_.find(geometry.id);
    // Writing in place needs both buffers to fit; capacity is never shrunk, and index_count limits
    // what is drawn from a larger buffer.
    if (found != records_.end() && found->second.vertex_capacity >= vertex_bytes.size() &&
        found->second.index_capacity >= index_bytes.size()) {
        GeometryRecord& record = found->second;
        record.vertex_buffer.write(0, vertex_bytes);
        record.index_buffer.write(0, index_bytes);
        record.index_count = static_cast<uint32_t>(geometry.indices.size());
        return;
    }
    // grown is true only when an existing record was too small, so a first upload gets an exact
    // size and a regrowth gets half again.
    bool grown = found != records_.end();
    GeometryRecord record;
    record.vertex_capacity = new_vertex_capacity(vertex_bytes.size(), grown);
    record.index_capacity = new_index_capacity(index_bytes.size(), grown);
    record.vertex_buffer = gpu::Buffer({record.vertex_capacity, gpu::buffer_vertex | gpu::buffer_copy_dst, nullptr});
    record.index_buffer = gpu::Buffer({record.index_capacity, gpu::buffer_index | gpu::buffer_copy_dst, nullptr});
    record.vertex_buffer.write(0, vertex_bytes);
    record.index_buffer.write(0, index_bytes);
    record.index_count = static_cast<uint32_t>(geometry.indices.size());
    // insert_or_assign replaces any older record for the id together with its buffers.
    records_.insert_or_assign(geometry.id, std::move(record));
}

const GeometryRecord* GeometryStore::find(uint32_t id) const {
    auto found = records_.find(id);
    return found != records_.end() ? &found->second : nullptr;
}

}  // namespace qz
