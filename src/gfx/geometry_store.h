#pragma once
// The GPU side of geometry sent by the renderer script: one vertex and one
// index buffer per geometry id, grown by half again when an update does not
// fit, written in place when it does.

#include <cstdint>
#include <unordered_map>

#include "gpu/buffer.h"

namespace qz {

struct PendingGeometry;

// `GeometryVertex`: position, normal, vertex colour, uv; 44 bytes.
constexpr uint32_t geometry_vertex_floats = 11;
constexpr uint32_t geometry_vertex_bytes = geometry_vertex_floats * 4;

struct GeometryRecord {
    gpu::Buffer vertex_buffer;
    uint64_t vertex_capacity = 0;
    gpu::Buffer index_buffer;  // 32-bit indices
    uint64_t index_capacity = 0;
    uint32_t index_count = 0;
};

// Byte sizes of new buffers: exact (rounded up to 16) for a new geometry,
// half again for one that outgrew its buffers; index buffers at least 16.
uint64_t ceil16(uint64_t bytes);
uint64_t new_vertex_capacity(uint64_t vertex_bytes, bool grown);
uint64_t new_index_capacity(uint64_t index_bytes, bool grown);

class GeometryStore {
public:
    // Applies one queued update; an empty vertex list removes the geometry.
    void update(const PendingGeometry& geometry);
    const GeometryRecord* find(uint32_t id) const;
    size_t size() const { return records_.size(); }

private:
    std::unordered_map<uint32_t, GeometryRecord> records_;
};

}  // namespace qz
