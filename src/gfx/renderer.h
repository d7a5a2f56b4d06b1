#pragma once
// The renderer: every GPU object of the player. Created once by the shell
// after the window, before the script runtime; lives for the whole run.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "canvas/texture_source.h"
#include "gfx/bloom_pass.h"
#include "gfx/draw_batches.h"
#include "gfx/frame_pixels.h"
#include "gfx/geometry_store.h"
#include "gfx/gpu_hud.h"
#include "gfx/draw_keys.h"
#include "gfx/frame_inputs.h"
#include "gfx/light_clusters.h"
#include "gfx/render_targets.h"
#include "gfx/scene_arrays.h"
#include "gfx/scene_texture.h"
#include "gfx/screen_layers.h"
#include "gfx/script_targets.h"
#include "gfx/ssao_pass.h"
#include "gpu/bind_group.h"
#include "gpu/buffer.h"
#include "gpu/device.h"
#include "gpu/pipeline.h"
#include "gpu/render_pass.h"
#include "gpu/staging.h"
#include "gpu/surface.h"
#include "gpu/texture.h"

struct SDL_Window;

namespace qz {

struct PendingGeometry;
struct NativeState;

constexpr uint32_t scene_sample_count = 4;
constexpr uint32_t shadow_map_size = 2048;
constexpr uint32_t shadow_cascades = 3;
constexpr uint32_t instance_floats = 40;
constexpr uint32_t instance_bytes = instance_floats * 4;
// A frame whose layers changed in more areas than this is drawn whole.
constexpr size_t max_redrawn_areas = 8;

// The scene pipelines' vertex buffers: buffer 0 the `GeometryVertex`
// records, buffer 1 the 160-byte instances.
std::vector<gpu::VertexBufferLayout> scene_vertex_layouts();

class Renderer {
public:
    // Fails with "surface: {}", "нет видеокарты: {}" or "device: {}", or
    // with a shader's compile log. QZ_OFFSCREEN and QZ_RSCALE are read here.
    static Result<std::unique_ptr<Renderer>> create(SDL_Window* window, bool vsync);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Applies one queued geometry update.
    void update_geometry(const PendingGeometry& geometry);

    // A new window size: reconfigures the surface, then the targets.
    void resize(uint32_t width, uint32_t height);
    // Recomputes the render size from the surface size and the render
    // scale and recreates the scene targets.
    void resize_targets();
    // Clamps to 0.4..1.0; changes the scale only when it moves by more than
    // 0.01. NaN changes nothing.
    void set_render_scale(float scale);

    // One frame from the shared arrays: light clusters, shadow cascades,
    // the main multisampled pass with the sky, ambient occlusion, bloom or
    // the low-resolution upscale, screen layers, a pending screenshot
    // (taking `screenshot_request`), then presentation (or, off screen, a
    // wait for the GPU). False when the surface has no texture (hidden or
    // minimised window): nothing was drawn and a screenshot request stays
    // pending.
    bool render_frame(std::span<const float> head, std::span<const float> draws, std::span<const float> layers,
                      std::span<const float> lamps, NativeState& state, float pixel_ratio);

    // A scene drawn at once into an off-screen image of width × height,
    // each side clamped to 1..2048, over the clear colour (linear RGBA):
    // the scene pipelines with the header's nearest lamps, fog and tone
    // mapping, but no sky, shadow passes, clusters, ambient occlusion or
    // bloom. Waits for the GPU and answers the image's RGBA rows top to
    // bottom, alpha as drawn. Nothing of the screen frame changes.
    std::vector<uint8_t> render_to_target(std::span<const float> draws, std::span<const float> head,
                                          NativeState& state, uint32_t width, uint32_t height,
                                          std::array<float, 4> clear);

    // Scene textures by canvas or image id; id 0 is the white 1 × 1 texture.
    // The id a draw record's texture id draws with (itself, or 0 when there
    // is nothing to draw), uploading a canvas that is new or changed and an
    // image that is new.
    uint32_t resolve_texture(uint32_t id, NativeState& state);
    // Premultiplied 8-bit rows top to bottom in the given byte order, with
    // the mip chain. A texture over the device limit, or too few pixels, is
    // refused with a line on standard error and nothing changes.
    void upload_texture(uint32_t id, uint32_t width, uint32_t height, std::span<const uint8_t> rgba,
                        uint64_t version, PixelOrder order = PixelOrder::rgba);
    // Forgets a released canvas's or image's textures (scene and screen
    // layer); id 0 stays.
    void drop_texture(uint32_t id);
    const SceneTexture* scene_texture(uint32_t id) const;
    const LayerTexture* layer_texture(uint32_t id) const;
    // The heads-up display's state once a frame has drawn with it.
    const GpuHud* gpu_hud() const { return gpu_hud_.get(); }
    const std::map<uint32_t, SceneTexture>& scene_textures() const { return textures_; }

    // Instances of the latest batching (40 floats each) and their GPU copy.
    std::vector<float>& instances() { return instances_; }
    // Writes `instances` into the instance buffer, growing it when they do
    // not fit.
    void write_instances();
    uint32_t instance_capacity() const { return instance_capacity_; }
    const gpu::Buffer& instance_buffer() const { return instance_buffer_; }
    const std::array<std::array<float, 16>, shadow_cascades>& cascade_matrices() const { return cascade_matrices_; }

    // The pixels of the latest frame (the frame texture as presented),
    // opaque RGBA rows top to bottom.
    FramePixels read_frame_pixels() const;

    // State read by the shell and the passes.
    const std::string& adapter_name() const { return device_->adapter_name(); }
    const gpu::DeviceLimits& device_limits() const { return device_->limits(); }
    gpu::TextureFormat surface_format() const { return surface_format_; }
    const gpu::SurfaceConfig& surface_config() const { return surface_.config(); }
    uint32_t render_width() const { return render_width_; }
    uint32_t render_height() const { return render_height_; }
    float render_scale() const { return render_scale_; }
    bool has_low_res_target() const { return low_res_target_.has_value(); }
    // Samples of the scene's multisampled targets: 4 unless the GPU could
    // not make them.
    uint32_t scene_samples() const { return scene_samples_; }
    bool offscreen() const { return offscreen_target_.has_value(); }
    // Presenting waits for the display's vertical sync.
    bool vsync_active() const { return surface_.vsync_active() && !offscreen(); }
    const GeometryStore& geometries() const { return geometries_; }
    const gpu::RenderPipeline& scene_pipeline(PipelineKey key, FaceCull cull = FaceCull::none) const {
        return scene_pipelines_[key & 31][static_cast<size_t>(cull)];
    }
    const LightClusters& light_clusters() const { return light_clusters_; }
    // The passes, once a frame has used them.
    const BloomPass& bloom() const { return *bloom_; }
    const SsaoPass& ssao() const { return *ssao_; }
    size_t kept_target_sizes() const { return target_cache_.size(); }
    uint64_t kept_target_bytes() const { return target_cache_.bytes(); }

    // The window's image was lost (exposed again): the next frame is drawn
    // even if nothing changed.
    void forget_presented_frame() { presented_inputs_.forget(); }

    std::optional<std::string> screenshot_request;
    // Set when a taken screenshot could not be written.
    bool screenshot_failed = false;
    bool targets_changed = true;
    // Batches whose instances all show one side are drawn with the
    // pipeline's face culling (the pixels the shader's face selection
    // gives, in less time); off, every batch leaves it to the shader.
    bool face_culling = true;

    // Statistics.
    uint64_t frame_counter = 0;
    double layer_upload_ms = 0.0;
    uint64_t uploaded_texels = 0;
    double acquire_ms = 0.0;
    uint32_t layer_uploads = 0;
    uint32_t draw_calls = 0;
    // The areas of the frame that the latest drawn frame drew again, when
    // only canvases had changed; 0 when it drew the whole frame.
    uint32_t redrawn_areas = 0;
    // The last frame changed nothing and kept the image already on screen
    // (nothing drawn, nothing presented again).
    bool frame_kept = false;

private:
    Renderer(std::unique_ptr<gpu::Device> device, gpu::Surface surface);
    Result<void> build(bool vsync);
    void write_screenshot(const std::string& path);
    void upload_white_texture();
    // The shadow map at this size, with the frame's bind group over it.
    void make_shadow_map(uint32_t size);
    // The multisampled colour and depth targets, made when a frame first
    // draws a scene after they were dropped: at the render size with 4
    // samples, or, when the GPU cannot make those, with 2, and then at
    // lower render scales (which change the render size). False when none
    // could be made; no more are asked for until the targets are resized.
    bool make_scene_targets();
    std::optional<LowResTarget> make_low_res_target(uint32_t width, uint32_t height);
    // Makes the GPU driver let go of the images of a pass whose attachments
    // were just released.
    void let_go_of_released_attachments();

    // Frame steps (frame_render.cpp).
    bool bloom_ready();
    bool ssao_ready();
    bool update_light_clusters(std::span<const float> head, std::span<const float> lamps);
    uint32_t draw_shadow_cascades(std::span<const DrawBatch> batches, uint32_t cascades, bool shadows_on);
    uint32_t draw_main_pass(std::span<const float> head, std::span<const DrawBatch> batches,
                            const gpu::TextureView& target, bool keep_depth);
    uint32_t draw_scene_batches(gpu::RenderPass& pass, std::span<const DrawBatch> batches) const;
    uint32_t draw_upscale(const gpu::TextureView& frame_view);
    // A frame without a scene: the clear colour into `target`, as the main
    // pass would resolve it.
    void clear_main_target(std::span<const float> head, const gpu::TextureView& target);
    // A frame whose only changes are the layers' of `changed_frame_areas_`,
    // over a scene of the clear colour: the areas to draw again (none when
    // nothing shows a change), or none at all when drawing the whole frame
    // costs less.
    std::optional<std::vector<gpu::TextureArea>> areas_to_redraw(const gpu::Texture& frame_texture) const;
    // Those areas drawn again as the whole frame would draw them; answers
    // the draw calls.
    uint32_t redraw_areas(std::span<const float> head, std::span<const gpu::TextureArea> areas,
                          std::span<const uint32_t> layer_ids, const gpu::TextureView& frame_view);
    // Submits the frame, takes a pending screenshot, and presents it (only
    // `areas` of it when given and the window can show parts), or off screen
    // waits for the GPU.
    void present_frame(const gpu::Texture* frame_texture, std::span<const gpu::TextureArea> areas);

    // Screen layers (screen_layers.cpp): refreshes the listed canvases'
    // textures and answers the layer ids in drawing order; then draws them.
    std::vector<uint32_t> update_screen_layers(std::span<const float> layers, NativeState& state, float pixel_ratio);
    uint32_t draw_screen_layers(gpu::RenderPass& pass, std::span<const uint32_t> layer_ids);
    void refresh_layer_texture(LayerTexture& record, const LayerCanvasPixels& canvas, bool is_new);

    // First, so that it outlives every GL object below.
    std::unique_ptr<gpu::Device> device_;
    gpu::Surface surface_;
    gpu::TextureFormat surface_format_ = gpu::TextureFormat::Rgba8Unorm;

    std::shared_ptr<const gpu::Program> scene_program_;
    gpu::Buffer frame_buffer_;
    RenderTexture shadow_map_;
    std::array<gpu::TextureView, shadow_cascades> shadow_layer_views_{};
    gpu::Sampler shadow_sampler_;
    gpu::Buffer lamp_buffer_;
    gpu::Buffer cluster_buffer_;
    gpu::Buffer cluster_lamp_buffer_;
    LightClusters light_clusters_;
    uint64_t cluster_line_frames_ = 0;  // frames counted for the QZ_CLTIME line
    gpu::BindGroup frame_bind_group_;
    gpu::BindGroup frame_only_bind_group_;
    std::array<gpu::Buffer, shadow_cascades> casc_buffers_;
    std::array<gpu::BindGroup, shadow_cascades> casc_bind_groups_;
    std::array<std::array<float, 16>, shadow_cascades> cascade_matrices_{};
    std::array<gpu::Sampler, 4> scene_samplers_;
    gpu::Sampler ui_sampler_;
    gpu::RenderPipeline ui_pipeline_;
    std::array<std::array<gpu::RenderPipeline, face_cull_count>, pipeline_key_count> scene_pipelines_;
    gpu::RenderPipeline sky_pipeline_;
    gpu::RenderPipeline shadow_pipeline_;
    gpu::Buffer instance_buffer_;
    uint32_t instance_capacity_ = 1024;
    std::vector<float> instances_;
    gpu::Buffer lo_buffer_;
    std::unique_ptr<gpu::StagingArea> staging_;

    GeometryStore geometries_;
    std::map<uint32_t, SceneTexture> textures_;
    std::map<uint32_t, LayerTexture> layer_textures_;
    bool layer_rows_copied_ = false;
    // The heads-up display, made for the first canvas it draws; for each
    // entry of the frame's layer ids, its slot there (SIZE_MAX: a texture).
    std::unique_ptr<GpuHud> gpu_hud_;
    bool gpu_hud_failed_ = false;
    std::vector<size_t> layer_hud_slots_;
    // The frame's areas that the listed layers' changes of this frame reach.
    std::vector<gpu::TextureArea> changed_frame_areas_;

    RenderTexture depth_target_;
    RenderTexture colour_target_;
    uint32_t render_width_ = 1;
    uint32_t render_height_ = 1;
    float render_scale_ = 1.0f;
    uint32_t scene_samples_ = scene_sample_count;
    bool scene_targets_refused_ = false;
    std::optional<LowResTarget> low_res_target_;
    std::optional<RenderTexture> offscreen_target_;
    std::optional<BloomPass> bloom_;
    std::optional<SsaoPass> ssao_;
    bool bloom_failed_ = false;
    bool ssao_failed_ = false;
    TargetCache target_cache_;
    RenderTexture spare_target_;  // 1 × 1, made when first needed
    const gpu::Texture* last_frame_texture_ = nullptr;
    // The inputs of the last presented frame, and a count of the changes to
    // geometry, textures and targets that the arrays do not show.
    FrameInputs presented_inputs_;
    uint64_t scene_changes_ = 0;
};

// Scene textures, level 0 bytes, and stored geometries.
TextureMemoryStats texture_memory_stats(const Renderer& renderer);

}  // namespace qz
