/*
 * Turns a frame's flat draw records into packed instance data and a list of instanced draws. Each
 * record is read once: records with no stored geometry are dropped, and the rest are split into an
 * opaque list and a transparent list, each with its own sort. A single walk then takes the sorted
 * opaque entries followed by the transparent ones. It writes each instance into the next slot and
 * extends the previous batch while the keys match. build_draw_batches connects the renderer's
 * geometry store and texture resolution to that walk, then uploads the filled instances.
 */
#include "gfx/draw_batches.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "gfx/pipeline_key.h"
#include "gfx/renderer.h"
#include "gfx/scene_arrays.h"

namespace qz {

namespace {

// Sort entry for one opaque record, compared by render order, pipeline, texture, geometry,
// sampler, then record index, so that records sharing state become neighbours and merge into one
// batch.
struct OpaqueEntry {
    int32_t render_order;
    uint32_t texture_id;
    uint32_t geometry_id;
    PipelineKey pipeline_key;
    SamplerKey sampler_key;
    uint32_t record;
};

// Transparent records sort only by render order and distance, so within one render order they draw
// far to near, and neighbours merge only when their keys happen to match.
struct TransparentEntry {
    int32_t render_order;
    float distance;  // squared, from the camera
    uint32_t record;
};

// What the walk over sorted entries needs of a record again.
struct KeptRecord {
    uint32_t geometry_id;
    uint32_t texture_id;
    uint32_t flags;
    PipelineKey pipeline_key;
    SamplerKey sampler_key;
    FaceCull face_cull;
};

// Packs one instance: the world matrix in floats 0-15, colour and opacity in 16-19, emissive in
// 20-22, the flags as a float in 23, three material values in 24-26, a has-texture marker in 27,
// the UV transform in 28-31, the UV offset in 32-33, and four floats from roughness on in 36-39.
void write_instance(const float* record, uint32_t flags, uint32_t texture_id, float* out) {
    std::copy_n(record + draw_slot::world, 16, out);
    std::copy_n(record + draw_slot::color, 4, out + 16);  // colour and opacity
    std::copy_n(record + draw_slot::emissive, 3, out + 20);
    out[23] = static_cast<float>(flags);
    out[24] = record[draw_slot::metalness];
    out[25] = record[draw_slot::alpha_test];
    out[26] = record[draw_slot::env_intensity];
    // texture_id is already resolved, so a texture that resolved to 0 is marked as untextured.
    out[27] = texture_id != 0 ? 1.0f : 0.0f;
    std::copy_n(record + draw_slot::uv_transform, 4, out + 28);
    out[32] = record[draw_slot::uv_offset];
    out[33] = record[draw_slot::uv_offset + 1];
    // Set explicitly because the instance vector is resized rather than cleared, so these floats
    // would otherwise keep earlier contents.
    out[34] = 0.0f;
    out[35] = 0.0f;
    std::copy_n(record + draw_slot::roughness, 4, out + 36);
}

}  // namespace

std::vector<DrawBatch> plan_draw_batches(std::span<const float> draws, std::array<float, 3> camera,
                                         const BatchingLookups& lookups, std::vector<float>& instances) {
    const size_t record_count = draws.size() / draw_record_floats;
    // Indexed by record number, not compacted: skipped records leave default entries that no
    // sorted entry points at.
    std::vector<KeptRecord> kept(record_count);
    std::vector<OpaqueEntry> opaque;
    std::vector<TransparentEntry> transparent;
    opaque.reserve(record_count);

    for (size_t i = 0; i < record_count; ++i) {
        const float* record = draws.data() + i * draw_record_floats;
        const uint32_t geometry_id = scene_u32(record[draw_slot::geometry_id]);
        if (geometry_id == 0 || !lookups.has_geometry(geometry_id)) continue;
        uint32_t texture_id = scene_u32(record[draw_slot::texture_id]);
        // Resolution may answer 0, and such a record is then drawn with the white texture.
        if (texture_id != 0) texture_id = lookups.resolve_texture(texture_id);
        const uint32_t flags = scene_u32(record[draw_slot::flags]);
        const PipelineKey pipeline_key = pipeline_key_for_flags(flags);
        const SamplerKey sampler_key = sampler_key_for_flags(flags);
        const int32_t render_order = scene_i32(record[draw_slot::render_order]);
        const auto index = static_cast<uint32_t>(i);
        kept[i] = {geometry_id, texture_id, flags, pipeline_key, sampler_key, face_cull_for_flags(flags)};
        if (blend_mode_for_flags(flags) == BlendMode::Opaque) {
            opaque.push_back({render_order, texture_id, geometry_id, pipeline_key, sampler_key, index});
        } else {
            // Floats 12-14 of the world matrix serve as the record's position for the distance to
            // the camera.
            const float dx = record[draw_slot::world + 12] - camera[0];
            const float dy = record[draw_slot::world + 13] - camera[1];
            const float dz = record[draw_slot::world + 14] - camera[2];
            float distance = dx * dx + dy * dy + dz * dz;
            // A NaN position would break the sort's ordering; it counts as
            // farthest.
            if (std::isnan(distance)) distance = std::numeric_limits<float>::infinity();
            transparent.push_back({render_order, distance, index});
        }
    }

    // The record index is the last key, which makes both sorts stable.
    std::sort(opaque.begin(), opaque.end(), [](const OpaqueEntry& a, const OpaqueEntry& b) {
        if (a.render_order != b.render_order) return a.render_order < b.render_order;
        if (a.pipeline_key != b.pipeline_key) return a.pipeline_key < b.pipeline_key;
        if (a.texture_id != b.texture_id) return a.texture_id < b.texture_id;
        if (a.geometry_id != b.geometry_id) return a.geometry_id < b.geometry_id;
        if (a.sampler_key != b.sampler_key) return a.sampler_key < b.sampler_key;
        return a.record < b.record;
    });
    std::sort(transparent.begin(), transparent.end(), [](const TransparentEntry& a, const TransparentEntry& b) {
        if (a.render_order != b.render_order) return a.render_order < b.render_order;
        // Greater distance sorts first. For example, distances 9, 4 and infinity draw in the order
        // infinity, 9, 4.
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.record < b.record;
    });

    instances.resize((opaque.size() + transparent.size()) * draw_record_floats);
    std::vector<DrawBatch> batches;
    // Next free instance slot; after the walk it equals the number of instances placed.
    uint32_t n = 0;
    auto place = [&](uint32_t index) {
        const KeptRecord& record = kept[index];
        write_instance(draws.data() + size_t{index} * draw_record_floats, record.flags, record.texture_id,
                       instances.data() + size_t{n} * draw_record_floats);
        const uint8_t casts = (record.flags & draw_flag::CAST) != 0 ? 1 : 0;
        if (!batches.empty()) {
            DrawBatch& last = batches.back();
            // A differing face cull does not block a merge: the batch falls back to none, and the
            // shader then picks faces per instance.
            if (last.end == n && last.geometry_id == record.geometry_id && last.pipeline_key == record.pipeline_key &&
                last.texture_id == record.texture_id && last.sampler_key == record.sampler_key) {
                last.end = n + 1;
                last.casts_shadow |= casts;
                if (last.face_cull != record.face_cull) last.face_cull = FaceCull::none;
                ++n;
                return;
            }
        }
        batches.push_back({record.geometry_id, n, n + 1, record.texture_id, casts, record.pipeline_key,
                           record.sampler_key, record.face_cull});
        ++n;
    };
    // Opaque instances occupy the lower slots. Because bits 0-1 of the pipeline key hold the blend
    // mode, an opaque batch and a transparent batch never merge.
    for (const OpaqueEntry& entry : opaque) place(entry.record);
    for (const TransparentEntry& entry : transparent) place(entry.record);
    return batches;
}

// For example, capacity 1000 with count 1500 gives 2048. A count above 2^31 is clamped to 2^31.
uint32_t grown_instance_capacity(uint32_t capacity, size_t count) {
    if (count <= capacity) return capacity;
    constexpr size_t largest = size_t{1} << 31;
    return static_cast<uint32_t>(std::bit_ceil(std::min(count, largest)));
}

std::vector<DrawBatch> build_draw_batches(Renderer& renderer, std::span<const float> draws, NativeState& state,
                                          std::array<float, 3> camera) {
    BatchingLookups lookups;
    lookups.has_geometry = [&renderer](uint32_t id) { return renderer.geometries().find(id) != nullptr; };
    // A texture that many records share is looked up once per batching; an
    // id that resolves to nothing is looked up again by every record.
    std::unordered_set<uint32_t> resolved;
    // Only ids that resolve to themselves are cached, so repeated ids skip the renderer call.
    lookups.resolve_texture = [&renderer, &state, &resolved](uint32_t id) {
        if (resolved.contains(id)) return id;
        uint32_t drawn = renderer.resolve_texture(id, state);
        if (drawn == id) resolved.insert(id);
        return drawn;
    };
    // The instances are filled into the renderer's vector first, and write_instances must come
    // after to upload them.
    std::vector<DrawBatch> batches = plan_draw_batches(draws, camera, lookups, renderer.instances());
    renderer.write_instances();
    return batches;
}

}  // namespace qz
