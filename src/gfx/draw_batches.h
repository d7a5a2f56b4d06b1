#pragma once
// Draw batching: the frame's draw records become 160-byte instances in
// drawing order (opaque records first, grouped by pipeline, texture and
// geometry; then transparent records far to near) and a short list of
// instanced draws, neighbours with equal keys sharing one.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "gfx/draw_keys.h"

namespace qz {

class Renderer;
struct NativeState;

struct DrawBatch {
    uint32_t geometry_id = 0;
    uint32_t first = 0;  // first instance
    uint32_t end = 0;    // one past the last instance
    uint32_t texture_id = 0;  // resolved: 0 is the white texture
    uint8_t casts_shadow = 0;
    PipelineKey pipeline_key = 0;
    SamplerKey sampler_key = 0;
    // What every instance has in common; none when they differ.
    FaceCull face_cull = FaceCull::none;

    bool operator==(const DrawBatch&) const = default;
};

// What batching asks of the renderer, so that the CPU half runs without a GPU.
struct BatchingLookups {
    std::function<bool(uint32_t geometry_id)> has_geometry;
    // The id to draw with (the same or 0); may upload the texture.
    std::function<uint32_t(uint32_t texture_id)> resolve_texture;
};

// The CPU half of batching: fills `instances` (40 floats each, cleared
// first) and answers the batches. Records whose geometry is not stored are
// skipped; a trailing partial record is ignored.
std::vector<DrawBatch> plan_draw_batches(std::span<const float> draws, std::array<float, 3> camera,
                                         const BatchingLookups& lookups, std::vector<float>& instances);

// The instance capacity after a batching of `count` instances: the next
// power of two at or above count when count exceeds the capacity, else the
// capacity unchanged (the buffer never shrinks).
uint32_t grown_instance_capacity(uint32_t capacity, size_t count);

// Batches the frame's draws on the renderer: resolves and uploads textures,
// fills the renderer's instances and writes them into its instance buffer
// (grown when they do not fit).
std::vector<DrawBatch> build_draw_batches(Renderer& renderer, std::span<const float> draws, NativeState& state,
                                          std::array<float, 3> camera);

}  // namespace qz
