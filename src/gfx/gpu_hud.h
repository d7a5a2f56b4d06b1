#pragma once
// The GPU heads-up display: screen canvases whose batches were recorded as
// pictures and image draws are drawn from those, not rasterized. Pictures
// are packed into one atlas texture and drawn as instanced quads ("hud");
// each drawImage is drawn from a texture of its source, masked by a clip
// picture when it had one ("hudimg").

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "canvas/hud_ops.h"
#include "canvas/texture_source.h"
#include "gfx/hud_atlas.h"
#include "gpu/bind_group.h"
#include "gpu/buffer.h"
#include "gpu/pipeline.h"
#include "gpu/render_pass.h"
#include "gpu/texture.h"

namespace qz {

// One screen canvas drawn by the heads-up display this frame.
struct HudLayer {
    std::vector<HudOp> ops;     // a copy of the canvas's ops
    std::array<float, 4> rect{};  // x0, y0, x1, y1 in normalised device coordinates
    uint32_t canvas_id = 0;
    float canvas_width = 0;
    float canvas_height = 0;
    float opacity = 1;
};

// A source of drawImage, uploaded whole when its version changes.
struct HudSource {
    gpu::Texture texture;
    gpu::BindGroup linear_group;
    gpu::BindGroup nearest_group;
    uint64_t stamp = UINT64_MAX;  // never filled
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t last_used = 0;  // frame
};

// What the "ui" pass draws for a layer: a run of copies, or one drawImage.
struct HudCommand {
    enum class Kind : uint8_t { copies, image };
    Kind kind = Kind::copies;
    uint32_t first = 0;  // first copy instance, or the drawImage instance
    uint32_t end = 0;    // copies: one past the last instance
    uint32_t source_id = 0;
    bool nearest = false;
};

class GpuHud {
public:
    // `max_texture_dimension` sizes the atlas (at most 4096); `linear` is
    // the screen layers' sampler. Fails with a shader's compile log.
    static Result<std::unique_ptr<GpuHud>> create(uint32_t max_texture_dimension, gpu::TextureFormat target_format,
                                                  const gpu::Sampler& linear);

    // Places and uploads the frame's pictures, brings the sources up to
    // date and writes the instances. Answers, per layer, whether it will be
    // drawn: a layer with a picture that no atlas could hold, or past the
    // pictures that fit at once, is not (it is drawn from its pixels).
    std::vector<bool> prepare(std::span<const HudLayer> layers, TextureSource& source, uint64_t frame_counter,
                              uint64_t& uploaded_texels);
    // Draws the commands of layer `index` of the last `prepare`; answers the
    // draw calls.
    uint32_t draw(gpu::RenderPass& pass, size_t index);

    // Sources unused for this many frames are dropped.
    static constexpr uint64_t source_max_age = 600;
    void sweep_sources(uint64_t frame_counter);
    void drop_source(uint32_t id) { sources_.erase(id); }

    const HudAtlasPacker& packer() const { return packer_; }
    const gpu::Texture& atlas() const { return atlas_; }
    size_t source_count() const { return sources_.size(); }
    uint64_t copy_capacity() const { return copy_capacity_; }

private:
    GpuHud() = default;
    enum class Built : uint8_t { done, scratch_full, full };
    Built build(std::span<const HudLayer> layers, const std::vector<bool>& placeable, TextureSource& source,
                uint32_t attempt, uint64_t& uploaded_texels);
    void upload_picture(const AtlasPlace& place, const TexturePixels& pixels, uint64_t& uploaded_texels);
    void update_sources(std::span<const HudLayer> layers, TextureSource& source, uint64_t frame_counter,
                        uint64_t& uploaded_texels);
    void write_instances();

    uint32_t atlas_size_ = 0;
    gpu::Texture atlas_;
    gpu::BindGroup atlas_group_;
    gpu::RenderPipeline copy_pipeline_;
    gpu::RenderPipeline image_pipeline_;
    const gpu::Sampler* linear_ = nullptr;
    gpu::Sampler nearest_;
    HudAtlasPacker packer_{1};
    std::unordered_map<uint32_t, HudSource> sources_;
    gpu::Buffer copy_buffer_;
    gpu::Buffer image_buffer_;
    uint64_t copy_capacity_ = 1024;
    uint64_t image_capacity_ = 64;
    bool report_ = false;  // QZ_SPRDBG

    // This frame's instances and commands.
    std::vector<float> copies_;
    std::vector<float> images_;
    std::vector<std::optional<std::vector<HudCommand>>> commands_;  // per layer
};

}  // namespace qz
