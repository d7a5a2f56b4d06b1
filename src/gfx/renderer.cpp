/*
 * Creates the renderer and its long-lived GPU objects. create makes the surface, the context and
 * the device, then calls build. build configures the surface, compiles the shaders and makes the
 * frame, lamp and cluster buffers, the samplers, the scene pipelines and the sky, shadow and ui
 * pipelines. It also makes the staging area and texture 0, and applies any render scale set in the
 * environment. build's order matters: make_shadow_map binds the lamp and cluster buffers, so they
 * must exist before it runs. The remaining methods keep the shadow map, the instance buffer and
 * the geometry up to date.
 */
#include "gfx/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/env.h"
#include "base/number.h"
#include "gfx/binding_points.h"
#include "gfx/gpu_errors.h"
#include "gfx/pending_geometry.h"
#include "gfx/pipeline_key.h"
#include "gfx/scene_shaders.h"

namespace qz {

namespace {

constexpr uint64_t frame_uniform_bytes = sizeof(Frame);
constexpr uint64_t lamp_buffer_bytes = 65536;
// 27648 bytes hold the 6912 uint32 values of LightClusters::cells(), and 524288 bytes hold
// max_cluster_indices (131072) uint32 lamp indices; lamp_buffer_bytes holds 4096 floats, which is
// 256 records of 16 floats.
constexpr uint64_t cluster_buffer_bytes = 27648;
constexpr uint64_t cluster_lamp_buffer_bytes = 524288;
// Upload chunks start small (a minimal game's canvases fit) and grow.
constexpr uint64_t first_staging_chunk_bytes = 1ull << 20;
// Chunks grow from the first 1 MiB up to 32 MiB.
constexpr uint64_t largest_staging_chunk_bytes = 32ull << 20;

gpu::BlendFactor gpu_factor(SceneBlendFactor factor) {
    switch (factor) {
        case SceneBlendFactor::Zero: return gpu::BlendFactor::zero;
        case SceneBlendFactor::One: return gpu::BlendFactor::one;
        case SceneBlendFactor::Src: return gpu::BlendFactor::src;
        case SceneBlendFactor::SrcAlpha: return gpu::BlendFactor::src_alpha;
        case SceneBlendFactor::OneMinusSrcAlpha: return gpu::BlendFactor::one_minus_src_alpha;
    }
    return gpu::BlendFactor::one;
}

std::optional<gpu::BlendState> gpu_blend(BlendMode mode) {
    const SceneBlend& blend = scene_blends[static_cast<size_t>(mode)];
    // Opaque's entry is disabled, so it yields no blend state at all.
    if (!blend.enabled) return std::nullopt;
    gpu::BlendState state;
    state.color = {gpu_factor(blend.color_src), gpu_factor(blend.color_dst), gpu::BlendOperation::add};
    state.alpha = {gpu_factor(blend.alpha_src), gpu_factor(blend.alpha_dst), gpu::BlendOperation::add};
    return state;
}

// Sets one address mode for both axes and one filter for magnifying and minifying; mip sets the
// filter between levels.
gpu::SamplerDesc sampler_desc(gpu::AddressMode address, gpu::FilterMode filter, gpu::FilterMode mip) {
    gpu::SamplerDesc desc;
    desc.address_u = address;
    desc.address_v = address;
    desc.mag_filter = filter;
    desc.min_filter = filter;
    desc.mipmap_filter = mip;
    return desc;
}

}  // namespace

std::vector<gpu::VertexBufferLayout> scene_vertex_layouts() {
    using gpu::VertexFormat;
    // Three float3 at byte offsets 0, 12 and 24 (locations 0–2) and a float2 at 36 (location 10)
    // span 44 bytes, the 11 floats of a geometry vertex.
    gpu::VertexBufferLayout geometry{geometry_vertex_bytes, gpu::VertexStepMode::vertex,
                                     {{VertexFormat::float32x3, 0, 0},
                                      {VertexFormat::float32x3, 12, 1},
                                      {VertexFormat::float32x3, 24, 2},
                                      {VertexFormat::float32x2, 36, 10}}};
    gpu::VertexBufferLayout instances{instance_bytes, gpu::VertexStepMode::instance, {}};
    // Ten float4 per instance at 16-byte steps make 160 bytes, skipping location 10, which the
    // geometry's float2 uses.
    constexpr std::array<uint32_t, 10> locations{3, 4, 5, 6, 7, 8, 9, 11, 12, 13};
    for (size_t i = 0; i < locations.size(); ++i)
        instances.attributes.push_back({VertexFormat::float32x4, static_cast<uint32_t>(16 * i), locations[i]});
    return {geometry, instances};
}

// Only takes ownership; create calls build before handing the renderer out.
Renderer::Renderer(std::unique_ptr<gpu::Device> device, gpu::Surface surface)
    : device_(std::move(device)), surface_(std::move(surface)) {}

// The device is the first member, so every GL object is released while
// its context still exists; the device's own release reports nothing (a
// normal shutdown is not a lost device).
Renderer::~Renderer() = default;

// Each step needs the one before it. A failure returns its message with a prefix naming the step,
// and a failed build discards the half-built renderer.
Result<std::unique_ptr<Renderer>> Renderer::create(SDL_Window* window, bool vsync) {
    auto surface = gpu::Surface::create(window);
    if (!surface) return error("surface: " + surface.error());
    auto context = gpu::request_context(window);
    if (!context) return error("нет видеокарты: " + context.error());
    auto device = gpu::Device::create(std::move(context).value());
    if (!device) return error("device: " + device.error());
    std::unique_ptr<Renderer> renderer(new Renderer(std::move(device).value(), std::move(surface).value()));
    auto built = renderer->build(vsync);
    if (!built) return Error{built.error()};
    return renderer;
}

Result<void> Renderer::build(bool vsync) {
    // The handlers are set first so that errors raised while building reach them.
    device_->set_error_handler(on_gpu_error);
    device_->set_lost_handler(on_device_lost);

    uint32_t width = 0;
    uint32_t height = 0;
    gpu::Surface::drawable_size(device_->window(), width, height);
    surface_format_ = gpu::choose_surface_format(surface_.supported_formats());
    surface_.configure({surface_format_, width, height, vsync});

    auto shaders = build_scene_shaders();
    if (!shaders) return Error{shaders.error()};
    scene_program_ = shaders->scene;

    frame_buffer_ = gpu::Buffer({frame_uniform_bytes, gpu::buffer_uniform | gpu::buffer_copy_dst, "frame"});
    gpu::SamplerDesc shadow_sampler =
        sampler_desc(gpu::AddressMode::clamp_to_edge, gpu::FilterMode::linear, gpu::FilterMode::nearest);
    // A comparison sampler: with linear filtering, the results of neighbouring depth comparisons
    // are blended.
    shadow_sampler.compare = gpu::CompareFunction::less_equal;
    shadow_sampler_ = gpu::Sampler(shadow_sampler);

    lamp_buffer_ = gpu::Buffer({lamp_buffer_bytes, gpu::buffer_storage | gpu::buffer_copy_dst, "lamps"});
    cluster_buffer_ = gpu::Buffer({cluster_buffer_bytes, gpu::buffer_storage | gpu::buffer_copy_dst, "clusters"});
    cluster_lamp_buffer_ =
        gpu::Buffer({cluster_lamp_buffer_bytes, gpu::buffer_storage | gpu::buffer_copy_dst, "cluster lamps"});

    // The shadow map is made when a frame first asks for shadows; until then
    // a one-texel stand-in is bound, which the shader never samples (it
    // looks at the map only with shadows on).
    make_shadow_map(1);
    // A bind group with only the frame uniform, unlike frame_bind_group_, which also needs the
    // shadow map.
    frame_only_bind_group_.uniform(frame_uniform_binding, frame_buffer_);
    for (uint32_t i = 0; i < shadow_cascades; ++i) {
        // Each cascade gets its own Frame-sized uniform buffer and bind group, so each cascade's
        // uniforms can be written separately.
        casc_buffers_[i] = gpu::Buffer({frame_uniform_bytes, gpu::buffer_uniform | gpu::buffer_copy_dst, "casc"});
        casc_bind_groups_[i].uniform(frame_uniform_binding, casc_buffers_[i]);
    }

    using gpu::AddressMode;
    using gpu::FilterMode;
    // Samplers 1 and 3 filter nearest, 2 and 3 clamp to edge, and 0 and 1 repeat.
    scene_samplers_[0] = gpu::Sampler(sampler_desc(AddressMode::repeat, FilterMode::linear, FilterMode::linear));
    scene_samplers_[1] = gpu::Sampler(sampler_desc(AddressMode::repeat, FilterMode::nearest, FilterMode::nearest));
    scene_samplers_[2] =
        gpu::Sampler(sampler_desc(AddressMode::clamp_to_edge, FilterMode::linear, FilterMode::linear));
    scene_samplers_[3] =
        gpu::Sampler(sampler_desc(AddressMode::clamp_to_edge, FilterMode::nearest, FilterMode::nearest));
    // The ui sampler filters linearly and clamps, with nearest filtering between mip levels.
    ui_sampler_ = gpu::Sampler(sampler_desc(AddressMode::clamp_to_edge, FilterMode::linear, FilterMode::nearest));

    // The 32 scene pipelines, each without culling (the shader selects
    // faces, since one draw may carry front-only, back-only and
    // double-sided records) and culling back or front faces (for draws
    // whose records all show one side).
    std::vector<gpu::VertexBufferLayout> layouts = scene_vertex_layouts();
    constexpr std::array<gpu::CullMode, face_cull_count> cull_modes{gpu::CullMode::none, gpu::CullMode::back,
                                                                     gpu::CullMode::front};
    // Pipelines go into scene_pipelines_ by key, then by cull index in the order none, back,
    // front.
    for (uint8_t key = 0; key < pipeline_key_count; ++key) {
        ScenePipelineRule rule = scene_pipeline_rule(key);
        for (size_t cull = 0; cull < cull_modes.size(); ++cull) {
            gpu::RenderPipelineDesc desc;
            desc.program = shaders->scene;
            desc.buffers = layouts;
            desc.color_format = surface_format_;
            desc.blend = gpu_blend(rule.blend);
            // For key 21 (16 | 4 | 1): alpha blending, no depth write, LessEqual, and a bias of -2
            // with slope -2.
            desc.depth = gpu::DepthState{
                rule.depth_write, rule.depth_always ? gpu::CompareFunction::always : gpu::CompareFunction::less_equal,
                rule.depth_bias, rule.depth_bias_slope};
            desc.cull = cull_modes[cull];
            desc.sample_count = scene_sample_count;
            desc.label = rule.label;
            scene_pipelines_[key][cull] = gpu::RenderPipeline(std::move(desc));
        }
    }
    {
        gpu::RenderPipelineDesc desc;
        desc.program = shaders->sky;
        desc.color_format = surface_format_;
        desc.depth = gpu::DepthState{false, gpu::CompareFunction::always, 0, 0.0f};
        desc.sample_count = scene_sample_count;
        desc.label = "sky";
        sky_pipeline_ = gpu::RenderPipeline(std::move(desc));
    }
    {
        gpu::RenderPipelineDesc desc;
        desc.program = shaders->shadow;
        desc.buffers = layouts;
        // The shadow pass writes depth with Less and a positive bias of 2 constant and 2 slope,
        // single-sampled.
        desc.depth = gpu::DepthState{true, gpu::CompareFunction::less, 2, 2.0f};
        desc.sample_count = 1;
        desc.label = "shadow";
        shadow_pipeline_ = gpu::RenderPipeline(std::move(desc));
    }
    // Sized for instance_capacity_ records; write_instances replaces it when the capacity changes.
    instance_buffer_ = gpu::Buffer({static_cast<uint64_t>(instance_capacity_) * instance_bytes,
                                    gpu::buffer_vertex | gpu::buffer_copy_dst, nullptr});

    // The multisampled targets come with the first frame that draws a scene.
    render_width_ = surface_.config().width;
    render_height_ = surface_.config().height;

    {
        auto ui = build_ui_program();
        if (!ui) return Error{ui.error()};
        gpu::RenderPipelineDesc desc;
        desc.program = std::move(ui).value();
        desc.color_format = surface_format_;
        // Single-sampled with premultiplied blending, unlike the multisampled scene pipelines.
        desc.blend = gpu::premultiplied_blend();
        desc.topology = gpu::Topology::triangle_strip;
        desc.sample_count = 1;
        desc.label = "ui";
        ui_pipeline_ = gpu::RenderPipeline(std::move(desc));
    }


    // The full-window layer rectangle (-1, 1, 1, -1) and opacity 1.
    lo_buffer_ = gpu::Buffer({32, gpu::buffer_uniform | gpu::buffer_copy_dst, "lo"});
    // Four rectangle values, then the opacity, then three zeros fill the 32 bytes.
    constexpr std::array<float, 8> lo_values{-1.0f, 1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    lo_buffer_.write(0, std::span<const float>(lo_values));
    staging_ = std::make_unique<gpu::StagingArea>(first_staging_chunk_bytes, largest_staging_chunk_bytes);

    // With QZ_OFFSCREEN set, a surface-sized target that can be copied from is made as well.
    if (env_set("QZ_OFFSCREEN")) {
        offscreen_target_ = create_labelled_texture(surface_.config().width, surface_.config().height, surface_format_,
                                                    gpu::texture_render_attachment | gpu::texture_copy_src,
                                                    "offscreen");
    }

    // Texture 0 is one opaque white texel.
    upload_white_texture();

    // QZ_RSCALE is parsed as a decimal, and unparsable or NaN text is ignored. The value is
    // clamped to 0.4–1, so "0.5" on a 1920 × 1080 surface renders at 960 × 540, while "0.995"
    // keeps full scale.
    if (auto text = env_value("QZ_RSCALE")) {
        std::optional<double> parsed = parse_decimal(*text);
        if (parsed && !std::isnan(*parsed)) {
            float scale = std::clamp(static_cast<float>(*parsed), 0.4f, 1.0f);
            if (std::fabs(scale - 1.0f) > 0.01f) {
                render_scale_ = scale;
                resize_targets();
            }
        }
    }
    return {};
}

// Makes a size × size depth array with one layer per cascade, plus a view per layer for rendering
// into it. It then rebuilds frame_bind_group_, which holds the map's view; build calls it with 1
// after the lamp and cluster buffers exist.
void Renderer::make_shadow_map(uint32_t size) {
    gpu::TextureDesc desc;
    desc.width = size;
    desc.height = size;
    desc.layers = shadow_cascades;
    desc.array = true;
    desc.format = gpu::TextureFormat::Depth32Float;
    desc.usage = gpu::texture_binding | gpu::texture_render_attachment;
    desc.label = "shadow";
    shadow_map_.texture = gpu::Texture(desc);
    shadow_map_.view = shadow_map_.texture.view();
    for (uint32_t layer = 0; layer < shadow_cascades; ++layer)
        shadow_layer_views_[layer] = shadow_map_.texture.layer_view(layer);
    // A fresh bind group, so no binding to the previous map's view survives.
    frame_bind_group_ = gpu::BindGroup();
    frame_bind_group_.uniform(frame_uniform_binding, frame_buffer_)
        .texture(shadow_map_unit, shadow_map_.view, &shadow_sampler_)
        .storage(lamps_binding, lamp_buffer_)
        .storage(clusters_binding, cluster_buffer_)
        .storage(cluster_lamps_binding, cluster_lamp_buffer_);
}

void Renderer::upload_white_texture() {
    constexpr std::array<uint8_t, 4> white{255, 255, 255, 255};
    upload_texture(0, 1, 1, white, 1);
}

void Renderer::write_instances() {
    const size_t count = instances_.size() / instance_floats;
    // instances_ holds instance_floats floats per record; when grown_instance_capacity gives a
    // different capacity, the buffer is replaced, and the whole array is written next.
    const uint32_t capacity = grown_instance_capacity(instance_capacity_, count);
    if (capacity != instance_capacity_) {
        instance_capacity_ = capacity;
        instance_buffer_ = gpu::Buffer({static_cast<uint64_t>(capacity) * instance_bytes,
                                        gpu::buffer_vertex | gpu::buffer_copy_dst, nullptr});
    }
    // An empty instance list skips the write.
    if (count > 0) instance_buffer_.write(0, std::span<const float>(instances_));
}

void Renderer::update_geometry(const PendingGeometry& geometry) {
    geometries_.update(geometry);
    // Counted as a scene change, as resize_targets does.
    ++scene_changes_;
}

}  // namespace qz
