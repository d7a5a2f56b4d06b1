// Scenes drawn into off-screen targets for scripts, read back at once.

#include "gfx/script_targets.h"

#include <algorithm>
#include <cmath>

#include "gfx/frame_pixels.h"
#include "gfx/renderer.h"
#include "gpu/render_pass.h"

namespace qz {

uint32_t target_side(uint32_t side) { return std::clamp<uint32_t>(side, 1, max_target_side); }

std::array<double, 4> target_clear_colour(std::array<float, 4> rgba) {
    const double alpha = static_cast<double>(rgba[3]);
    return {encoded_channel(static_cast<double>(rgba[0])), encoded_channel(static_cast<double>(rgba[1])),
            encoded_channel(static_cast<double>(rgba[2])), std::isnan(alpha) ? 0.0 : alpha};
}

TargetImages TargetCache::take(uint32_t width, uint32_t height, gpu::TextureFormat format, uint32_t sample_count) {
    ++uses_;
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const TargetImages& images) {
        return images.width == width && images.height == height && images.resolve.texture.format() == format;
    });
    if (found != entries_.end()) {
        TargetImages images = std::move(*found);
        entries_.erase(found);
        images.last_use = uses_;
        return images;
    }
    TargetImages made;
    made.width = width;
    made.height = height;
    made.colour = create_render_texture(width, height, format, sample_count);
    made.depth = create_render_texture(width, height, gpu::TextureFormat::Depth32Float, sample_count);
    made.resolve = create_labelled_texture(width, height, format,
                                           gpu::texture_render_attachment | gpu::texture_copy_src, "rt");
    made.bytes = gpu::texture_bytes(made.colour.texture.desc()) + gpu::texture_bytes(made.depth.texture.desc()) +
                 gpu::texture_bytes(made.resolve.texture.desc());
    made.last_use = uses_;
    return made;
}

bool TargetCache::give_back(TargetImages images) {
    // Released here: images over the budget, and any the GPU did not make.
    if (images.bytes > max_kept_target_bytes) return false;
    if (!images.colour.texture || !images.depth.texture || !images.resolve.texture) return false;
    // Room for them: the least recently used go first.
    while (!entries_.empty() &&
           (entries_.size() + 1 > max_kept_target_sizes || bytes() + images.bytes > max_kept_target_bytes)) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const TargetImages& a, const TargetImages& b) {
            return a.last_use < b.last_use;
        });
        entries_.erase(oldest);
    }
    entries_.push_back(std::move(images));
    return true;
}

uint64_t TargetCache::bytes() const {
    uint64_t sum = 0;
    for (const TargetImages& images : entries_) sum += images.bytes;
    return sum;
}

std::vector<uint8_t> Renderer::render_to_target(std::span<const float> draws, std::span<const float> head,
                                                NativeState& state, uint32_t width, uint32_t height,
                                                std::array<float, 4> clear) {
    const uint32_t w = target_side(width);
    const uint32_t h = target_side(height);

    // Batches and the Frame uniform; its cluster slot stays zero, so the
    // shader lights with the header's nearest lamps.
    const std::vector<DrawBatch> batches = build_draw_batches(*this, draws, state, camera_of(head));
    const Frame frame = build_frame_uniform(head);
    frame_buffer_.write(0, std::as_bytes(std::span<const Frame>(&frame, 1)));

    TargetImages images = target_cache_.take(w, h, surface_format_, scene_sample_count);
    {
        gpu::RenderPassDesc desc;
        desc.label = "rt";
        desc.color = gpu::ColorAttachment{images.colour.view, images.resolve.view, gpu::LoadOp::clear,
                                          gpu::StoreOp::discard, target_clear_colour(clear)};
        desc.depth = gpu::DepthAttachment{images.depth.view, gpu::LoadOp::clear, gpu::StoreOp::discard, 1.0f};
        gpu::RenderPass pass(desc);
        pass.set_bind_group(frame_bind_group_);
        pass.set_vertex_buffer(1, instance_buffer_);
        draw_scene_batches(pass, batches);
        pass.end();
    }

    // The read waits for the GPU, so the images are idle when handed back.
    const std::vector<std::byte> bytes = gpu::read_texture(images.resolve.texture);
    if (!target_cache_.give_back(std::move(images))) let_go_of_released_attachments();
    return frame_bytes_to_rgba(bytes, w, h, w * 4, surface_format_, PixelAlpha::kept);
}

// GL drivers (Mesa's among them) keep the attachments of the framebuffer
// they last drew into until they draw into another one, so released images
// stay in memory while the frames that follow change nothing. A clear of a
// 1 × 1 image of the renderer's own moves the driver on from them.
void Renderer::let_go_of_released_attachments() {
    if (!spare_target_.texture) spare_target_ = create_render_texture(1, 1, surface_format_, 1);
    gpu::RenderPassDesc desc;
    desc.label = "spare";
    desc.color = gpu::ColorAttachment{spare_target_.view, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::discard, {}};
    gpu::RenderPass pass(desc);
    pass.end();
}

}  // namespace qz
