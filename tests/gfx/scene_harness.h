/*
 * Builds everything the scene shader needs to draw outside the renderer, then draws with it.
 * build() must run first: it compiles the shaders and makes the fixed-size frame, lamp and cluster
 * buffers. It also makes a small three-layer shadow map with a comparison sampler and a white 1×1
 * texture. set_frame, set_lamps, set_geometry, set_instances and set_texture each replace one
 * input. draw() then binds them all in one pass, using a pipeline from pipeline(). Instance and
 * push_vertex pack the per-instance and per-vertex floats in the order the shader's vertex layouts
 * read them.
 */
#pragma once
// Draws geometry with the scene shader outside the renderer: one Frame
// uniform, one geometry, a list of 40-float instances and one texture. Used
// by the shader tests and the face-selection benchmark.

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gfx/binding_points.h"
#include "gfx/geometry_store.h"
#include "gfx/renderer.h"
#include "gfx/scene_arrays.h"
#include "gfx/scene_shaders.h"
#include "gpu/bind_group.h"
#include "gpu/buffer.h"
#include "gpu/pipeline.h"
#include "gpu/render_pass.h"
#include "gpu/texture.h"

namespace qz::test {

// One instance: the 40 floats of the instance layout.
struct Instance {
    // The values at 0, 5, 10 and 15 make an identity, so an untouched instance draws its geometry
    // where the vertices already place it.
    std::array<float, 16> world{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 4> color{1, 1, 1, 1};
    std::array<float, 3> emissive{0, 0, 0};
    // This is stored as a float, so a flag word stays exact only up to 2^24, because a float's
    // 24-bit significand holds every integer up to there. The flag-decoding test checks this
    // through bit 23.
    uint32_t flags = 0;
    float metalness = 0;
    float alpha_test = 0;
    float env_intensity = 1;
    float has_texture = 0;
    std::array<float, 4> uv0{1, 0, 0, 1};
    std::array<float, 4> uv1{0, 0, 0, 0};
    std::array<float, 4> pbr{1, 0, 0, 0};

    // Appends the fields in this order, not the struct's memory layout: 16 + 4 + 3 + 1 + 1 + 1 + 1
    // + 1 + 4 + 4 + 4 = 40 floats. The flag word therefore lands at float 23, the w of the second
    // vec4 after the matrix.
    void append_to(std::vector<float>& out) const {
        out.insert(out.end(), world.begin(), world.end());
        out.insert(out.end(), color.begin(), color.end());
        out.insert(out.end(), emissive.begin(), emissive.end());
        out.push_back(static_cast<float>(flags));
        out.push_back(metalness);
        out.push_back(alpha_test);
        out.push_back(env_intensity);
        out.push_back(has_texture);
        out.insert(out.end(), uv0.begin(), uv0.end());
        out.insert(out.end(), uv1.begin(), uv1.end());
        out.insert(out.end(), pbr.begin(), pbr.end());
    }
};

class SceneHarness {
public:
    // Returns false with error set when the shaders fail to build; nothing else is created then.
    bool build() {
        auto built = build_scene_shaders();
        if (!built) {
            error = built.error();
            return false;
        }
        shaders = std::move(built).value();
        // The frame buffer holds exactly one Frame. The other three have fixed sizes and are never
        // grown, so data passed to set_lamps must fit in 65536 bytes.
        frame_buffer = gpu::Buffer({sizeof(Frame), gpu::buffer_uniform | gpu::buffer_copy_dst, "frame"});
        lamp_buffer = gpu::Buffer({65536, gpu::buffer_storage | gpu::buffer_copy_dst, "lamps"});
        cluster_buffer = gpu::Buffer({27648, gpu::buffer_storage | gpu::buffer_copy_dst, "clusters"});
        cluster_lamp_buffer = gpu::Buffer({524288, gpu::buffer_storage | gpu::buffer_copy_dst, "cluster lamps"});
        // Three array layers, one per shadow cascade the tests fill. 4×4 is enough because the
        // tests only ever fill whole layers with one depth.
        gpu::TextureDesc shadow_desc;
        shadow_desc.width = 4;
        shadow_desc.height = 4;
        shadow_desc.layers = 3;
        shadow_desc.array = true;
        shadow_desc.format = gpu::TextureFormat::Depth32Float;
        shadow_desc.usage = gpu::texture_binding | gpu::texture_render_attachment;
        shadow_map = gpu::Texture(shadow_desc);
        gpu::SamplerDesc compare;
        compare.mag_filter = gpu::FilterMode::linear;
        compare.min_filter = gpu::FilterMode::linear;
        // A comparison sampler: a lookup gives the less-equal test of the reference depth against
        // the stored depth, not the depth itself.
        compare.compare = gpu::CompareFunction::less_equal;
        shadow_sampler = gpu::Sampler(compare);
        gpu::SamplerDesc linear;
        linear.mag_filter = gpu::FilterMode::nearest;
        linear.min_filter = gpu::FilterMode::nearest;
        texture_sampler = gpu::Sampler(linear);
        // Gives draw() a texture to bind before any test sets one of its own.
        set_texture({255, 255, 255, 255}, 1, 1);
        return true;
    }

    // A pipeline of the scene program, or of another program over the same
    // vertex layouts.
    gpu::RenderPipeline pipeline(gpu::CullMode cull, uint32_t samples, std::optional<gpu::BlendState> blend = {},
                                 std::shared_ptr<const gpu::Program> program = nullptr) {
        gpu::RenderPipelineDesc desc;
        // A null program falls back to the scene program; any other program must read the same
        // vertex layouts.
        desc.program = program ? std::move(program) : shaders.scene;
        desc.buffers = scene_vertex_layouts();
        desc.color_format = gpu::TextureFormat::Rgba8Unorm;
        desc.blend = blend;
        // draw() clears depth to 1.0, so with less_equal any fragment at depth up to 1 passes,
        // such as the tests' quad at 0.5.
        desc.depth = gpu::DepthState{true, gpu::CompareFunction::less_equal, 0, 0.0f};
        desc.cull = cull;
        desc.sample_count = samples;
        return gpu::RenderPipeline(std::move(desc));
    }

    void set_frame(const Frame& frame) {
        // Copies the Frame's bytes as they lie in memory, so Frame's layout must match the uniform
        // block the shader reads.
        frame_buffer.write(0, std::as_bytes(std::span<const Frame>(&frame, 1)));
    }

    void set_lamps(std::span<const float> lamps) { lamp_buffer.write(0, lamps); }

    // Makes new buffers sized to the data on every call, so no vertices from an earlier geometry
    // remain. index_count follows the indices given.
    void set_geometry(std::span<const float> vertices, std::span<const uint32_t> indices) {
        vertex_buffer = gpu::Buffer({vertices.size_bytes(), gpu::buffer_vertex | gpu::buffer_copy_dst, nullptr});
        index_buffer = gpu::Buffer({indices.size_bytes(), gpu::buffer_index | gpu::buffer_copy_dst, nullptr});
        vertex_buffer.write(0, vertices);
        index_buffer.write(0, indices);
        index_count = static_cast<uint32_t>(indices.size());
    }

    void set_instances(std::span<const Instance> list) {
        std::vector<float> floats;
        for (const Instance& instance : list) instance.append_to(floats);
        // Uses 40 floats per instance at 4 bytes each. instance_count counts Instances, not
        // floats.
        instance_buffer = gpu::Buffer({floats.size() * 4, gpu::buffer_vertex | gpu::buffer_copy_dst, nullptr});
        instance_buffer.write(0, std::span<const float>(floats));
        instance_count = static_cast<uint32_t>(list.size());
    }

    // Premultiplied RGBA rows.
    void set_texture(std::vector<uint8_t> rgba, uint32_t width, uint32_t height) {
        gpu::TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.usage = gpu::texture_binding | gpu::texture_copy_dst;
        texture = gpu::Texture(desc);
        texture.write(std::as_bytes(std::span<const uint8_t>(rgba)), width * 4, 0, 0, width, height);
    }

    // One pass: clear, draw every instance, resolve when multisampled.
    uint32_t draw(const gpu::RenderPipeline& pipeline, const gpu::TextureView& colour,
                  std::optional<gpu::TextureView> resolve, const gpu::TextureView& depth,
                  std::array<double, 4> clear = {0, 0, 0, 1}) {
        // Both groups are rebuilt on every draw, so they pick up buffers and textures replaced
        // since the last one.
        gpu::BindGroup frame_group;
        frame_group.uniform(frame_uniform_binding, frame_buffer)
            .texture(shadow_map_unit, shadow_map.view(), &shadow_sampler)
            .storage(lamps_binding, lamp_buffer)
            .storage(clusters_binding, cluster_buffer)
            .storage(cluster_lamps_binding, cluster_lamp_buffer);
        gpu::BindGroup texture_group;
        texture_group.texture(scene_texture_unit, texture.view(), &texture_sampler);
        gpu::RenderPassDesc desc;
        // With a resolve target, the multisampled colour is discarded once resolved, so only the
        // resolve view keeps the image. Without one, the colour view itself is stored.
        desc.color = gpu::ColorAttachment{colour, resolve, gpu::LoadOp::clear,
                                          resolve ? gpu::StoreOp::discard : gpu::StoreOp::store, clear};
        // Depth is cleared to 1.0 and then discarded, since only the colour result is read back.
        desc.depth = gpu::DepthAttachment{depth, gpu::LoadOp::clear, gpu::StoreOp::discard, 1.0f};
        gpu::RenderPass pass(desc);
        pass.set_pipeline(pipeline);
        pass.set_bind_group(frame_group);
        pass.set_bind_group(texture_group);
        pass.set_vertex_buffer(0, vertex_buffer);
        pass.set_vertex_buffer(1, instance_buffer);
        pass.set_index_buffer(index_buffer);
        // One indexed draw covers every instance, so set_geometry and set_instances must have run
        // first.
        pass.draw_indexed(index_count, instance_count);
        pass.end();
        return pass.draw_calls();
    }

    std::string error;
    SceneShaders shaders;
    gpu::Buffer frame_buffer, lamp_buffer, cluster_buffer, cluster_lamp_buffer;
    gpu::Buffer vertex_buffer, index_buffer, instance_buffer;
    uint32_t index_count = 0;
    uint32_t instance_count = 0;
    gpu::Texture shadow_map, texture;
    gpu::Sampler shadow_sampler, texture_sampler;
};

// A GeometryVertex.
inline void push_vertex(std::vector<float>& out, std::array<float, 3> p, std::array<float, 3> n,
                        std::array<float, 2> uv = {0, 0}) {
    // Eleven floats: position, normal, three 1.0s and uv. The voxel test counts on those three as
    // a vertex colour of 1.
    out.insert(out.end(), {p[0], p[1], p[2], n[0], n[1], n[2], 1.0f, 1.0f, 1.0f, uv[0], uv[1]});
}

}  // namespace qz::test
