// One frame: batching, the Frame uniform and its cascade copies, light
// clusters, shadow passes, then the scene's route to the window: the main
// multisampled pass resolves into the main target, ambient occlusion
// multiplies into it, and bloom or the upscale carries it into the frame
// (unless it is the frame already); screen layers, a pending screenshot,
// then presentation (or, off screen, a wait for the GPU).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

#include "base/clock.h"
#include "base/env.h"
#include "base/standard_output.h"
#include "base/text.h"
#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "gfx/screenshot.h"
#include "gpu/render_pass.h"

namespace qz {

namespace {

// The QZ_CLTIME line comes every this many frames.
constexpr uint64_t cluster_line_interval = 120;

// The cascade count from the Frame's csplit.w: truncated, 1 to 3.
uint32_t cascade_count_for(float value) {
    if (std::isnan(value) || value < 1.0f) return 1;
    if (value >= 3.0f) return 3;
    return static_cast<uint32_t>(value);
}

std::optional<uint64_t> tables_stamp(const NativeState& state) {
    return state.texture_source ? state.texture_source->change_stamp() : std::nullopt;
}

// What carries the main target into the frame view after the main pass.
enum class FrameFinish : uint8_t { none, bloom, upscale };

}  // namespace

bool Renderer::render_frame(std::span<const float> head, std::span<const float> draws, std::span<const float> layers,
                            std::span<const float> lamps, NativeState& state, float pixel_ratio) {
    // A frame that changes nothing keeps the image on screen; the screen
    // layers still take their turn (their canvases count the frames).
    frame_kept = false;
    const FrameInputView inputs{head, draws, layers, lamps, pixel_ratio, tables_stamp(state), scene_changes_};
    if (!screenshot_request && presented_inputs_.same_as_kept(inputs)) {
        if (!offscreen_target_ && surface_.current_texture() == nullptr) {
            presented_inputs_.forget();
            return false;
        }
        ++frame_counter;
        update_screen_layers(layers, state, pixel_ratio);
        acquire_ms = 0.0;
        frame_kept = true;
        return true;
    }

    // Only canvases or images changed since the last presented frame.
    const bool only_tables_changed = !screenshot_request && presented_inputs_.same_but_tables(inputs);

    // Batches, with the camera position for the transparent order.
    const std::vector<DrawBatch> batches = build_draw_batches(*this, draws, state, camera_of(head));

    // The scene's targets, made before anything reads the render size (a
    // lower scale changes it). A frame whose scene has no targets the GPU
    // could make shows the clear colour.
    const bool ssao_asked = header_value(head, header_slot::ssao_on) > 0.5f && ssao_ready();
    const bool scene_asked = !batches.empty() || header_value(head, header_slot::has_sky) > 0.5f || ssao_asked;
    const bool scene_drawn = scene_asked && make_scene_targets();
    const bool ssao_on = scene_drawn && ssao_asked &&
                         ssao_->resize(render_width_, render_height_, depth_target_.view, targets_changed);
    if (ssao_on) targets_changed = false;

    // The Frame uniform and the cascades.
    Frame frame = build_frame_uniform(head);
    ++frame_counter;
    const bool shadows_on = header_value(head, header_slot::shadows_on) > 0.5f;
    const uint32_t cascades = cascade_count_for(frame.csplit[3]);
    for (uint32_t i = 0; i < cascades; ++i)
        for (size_t row = 0; row < 4; ++row)
            std::copy_n(frame.casc[4 * i + row].begin(), 4, cascade_matrices_[i].begin() + 4 * row);

    // Light clusters.
    const bool clustered = update_light_clusters(head, lamps);

    // The uniform, and one copy per cascade with the cascade's matrix as
    // light_proj (what the shadow pass draws with).
    frame.cl = {static_cast<float>(render_width_), static_cast<float>(render_height_), clustered ? 1.0f : 0.0f,
                cluster_depth_factor};
    frame_buffer_.write(0, std::as_bytes(std::span<const Frame>(&frame, 1)));
    for (uint32_t i = 0; i < cascades; ++i) {
        Frame cascade = frame;
        std::copy_n(frame.casc.begin() + 4 * i, 4, cascade.light_proj.begin());
        casc_buffers_[i].write(0, std::as_bytes(std::span<const Frame>(&cascade, 1)));
    }

    // Screen layers and the heads-up display.
    const std::vector<uint32_t> layer_ids = update_screen_layers(layers, state, pixel_ratio);

    // The frame texture.
    const gpu::Texture* frame_texture = nullptr;
    if (offscreen_target_) {
        acquire_ms = 0.0;
        frame_texture = &offscreen_target_->texture;
    } else {
        auto start = std::chrono::steady_clock::now();
        frame_texture = surface_.current_texture();
        acquire_ms = ms_since(start);
        // The GL surface has no texture only while the window is hidden or
        // minimised (occluded), which needs no reconfiguring.
        if (frame_texture == nullptr) {
            presented_inputs_.forget();
            return false;
        }
    }

    // The scene's route: which target the main pass resolves into, and
    // what carries it into the frame view.
    const gpu::TextureView frame_view = frame_texture->view();
    const BloomSettings bloom = bloom_settings(head);
    // A frame with nothing in its scene is the clear colour under the layers.
    const bool scene_is_clear_colour = !scene_drawn;
    const bool straight_to_frame = !(bloom.strength > 0.0f) && !low_res_target_;

    // Then when only canvases changed, the frame keeps its pixels but where
    // their changes show.
    if (only_tables_changed && scene_is_clear_colour && straight_to_frame) {
        if (const std::optional<std::vector<gpu::TextureArea>> areas = areas_to_redraw(*frame_texture)) {
            // No area: nothing on screen changed, and the image is kept.
            frame_kept = areas->empty();
            if (!frame_kept) {
                draw_calls = redraw_areas(head, *areas, layer_ids, frame_view);
                redrawn_areas = static_cast<uint32_t>(areas->size());
                present_frame(frame_texture, *areas);
            }
            presented_inputs_.keep({head, draws, layers, lamps, pixel_ratio, tables_stamp(state), scene_changes_});
            return true;
        }
    }
    gpu::TextureView main_target = frame_view;
    FrameFinish finish = FrameFinish::none;
    if (bloom.strength > 0.0f && bloom_ready() && bloom_->resize(render_width_, render_height_)) {
        main_target = bloom_->input_view();
        finish = FrameFinish::bloom;
    } else if (low_res_target_) {
        main_target = low_res_target_->target.view;
        finish = FrameFinish::upscale;
    }

    // Shadow passes; the main pass into the main target; ambient occlusion
    // multiplied into it (the depth is kept for it); then bloom or the
    // upscale into the frame view.
    if (shadows_on && shadow_map_.texture.width() < shadow_map_size) make_shadow_map(shadow_map_size);
    uint32_t frame_draw_calls = draw_shadow_cascades(batches, cascades, shadows_on);
    // A frame with nothing in its scene only clears (the same pixels as
    // the main pass's resolve, without the multisampled targets).
    if (scene_is_clear_colour) {
        clear_main_target(head, main_target);
    } else {
        frame_draw_calls += draw_main_pass(head, batches, main_target, ssao_on);
    }
    if (ssao_on) frame_draw_calls += ssao_->encode(head, main_target);
    switch (finish) {
        case FrameFinish::bloom: frame_draw_calls += bloom_->encode(frame_view, bloom); break;
        case FrameFinish::upscale: frame_draw_calls += draw_upscale(frame_view); break;
        case FrameFinish::none: break;
    }

    // Screen layers and the heads-up display over the scene.
    if (!layer_ids.empty()) {
        gpu::RenderPassDesc desc;
        desc.label = "ui";
        desc.color = gpu::ColorAttachment{frame_view, std::nullopt, gpu::LoadOp::load, gpu::StoreOp::store, {}};
        gpu::RenderPass pass(desc);
        frame_draw_calls += draw_screen_layers(pass, layer_ids);
    }

    // Submission, then a pending screenshot: the frame as the window
    // receives it, read back before it is presented (the read waits for the
    // GPU).
    present_frame(frame_texture, {});

    // The shell reads the frame's draw calls after the call.
    draw_calls = frame_draw_calls;
    redrawn_areas = 0;
    presented_inputs_.keep({head, draws, layers, lamps, pixel_ratio, tables_stamp(state), scene_changes_});
    return true;
}

std::optional<std::vector<gpu::TextureArea>> Renderer::areas_to_redraw(const gpu::Texture& frame_texture) const {
    // A frame of another size than the layers were placed on is drawn whole.
    if (frame_texture.width() != surface_.config().width || frame_texture.height() != surface_.config().height)
        return std::nullopt;
    std::vector<gpu::TextureArea> areas;
    uint64_t covered = 0;
    for (const gpu::TextureArea& area : changed_frame_areas_) {
        if (area.width == 0 || area.height == 0) continue;
        areas.push_back(area);
        covered += uint64_t{area.width} * area.height;
    }
    // Past a few areas, or half the frame, one whole frame costs less.
    const uint64_t frame_pixels = uint64_t{frame_texture.width()} * frame_texture.height();
    if (areas.size() > max_redrawn_areas || 2 * covered >= frame_pixels) return std::nullopt;
    return areas;
}

uint32_t Renderer::redraw_areas(std::span<const float> head, std::span<const gpu::TextureArea> areas,
                                std::span<const uint32_t> layer_ids, const gpu::TextureView& frame_view) {
    // Each area from scratch: the clear colour, then every layer over it
    // (areas that overlap give their common pixels twice the same way).
    uint32_t calls = 0;
    for (const gpu::TextureArea& area : areas) {
        gpu::RenderPassDesc desc;
        desc.label = "ui";
        desc.color = gpu::ColorAttachment{frame_view, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store,
                                          encoded_clear_colour(head)};
        desc.area = area;
        gpu::RenderPass pass(desc);
        calls += draw_screen_layers(pass, layer_ids);
    }
    return calls;
}

void Renderer::present_frame(const gpu::Texture* frame_texture, std::span<const gpu::TextureArea> areas) {
    device_->submit();
    device_->poll(false);
    last_frame_texture_ = frame_texture;
    if (screenshot_request) {
        std::string path = std::move(*screenshot_request);
        screenshot_request.reset();
        write_screenshot(path);
    }

    // Presentation, or off screen a wait for the GPU.
    if (offscreen_target_)
        device_->poll(true);
    else
        surface_.present(areas);
}

namespace {

// Makes a pass when a frame first turns it on. A pass that cannot be made
// says so once; frames then go without it.
template <class Pass>
bool pass_ready(std::optional<Pass>& pass, bool& failed, const char* name, gpu::TextureFormat format) {
    if (pass) return true;
    if (failed) return false;
    auto made = Pass::create(format);
    if (!made) {
        std::cerr << name << ": " << one_line_text(made.error()) << std::endl;
        failed = true;
        return false;
    }
    pass = std::move(made).value();
    return true;
}

}  // namespace

bool Renderer::bloom_ready() { return pass_ready(bloom_, bloom_failed_, "bloom", surface_format_); }

bool Renderer::ssao_ready() { return pass_ready(ssao_, ssao_failed_, "ambient occlusion", surface_format_); }

// Builds the clusters and writes LAMPS, CLUSTERS and CL_IDX when the frame
// has at least one whole lamp record; a frame without leaves the buffers as
// they were. Answers whether the shader lights through the clusters.
bool Renderer::update_light_clusters(std::span<const float> head, std::span<const float> lamps) {
    const auto start = std::chrono::steady_clock::now();
    const size_t records = std::min(lamps.size() / lamp_record_floats, max_lamp_records);
    const std::span<const float> whole = lamps.first(records * lamp_record_floats);
    if (records > 0) {
        std::array<float, 16> view_proj{};
        for (size_t i = 0; i < 16; ++i) view_proj[i] = header_value(head, header_slot::view_proj + i);
        light_clusters_.build(view_proj, whole);
        lamp_buffer_.write(0, whole);
        cluster_buffer_.write(0, std::span<const uint32_t>(light_clusters_.cells()));
        cluster_lamp_buffer_.write(0, std::span<const uint32_t>(light_clusters_.indices()));
    }
    if (env_set("QZ_CLTIME")) {
        if (cluster_line_frames_ % cluster_line_interval == 0) {
            char line[96];
            std::snprintf(line, sizeof line, "кластеры: ламп %zu за %.2f мс", records, ms_since(start));
            std::cerr << line << std::endl;
        }
        ++cluster_line_frames_;
    }
    return records > 0;
}

// The main pass: the sky, then the batches, resolved into `target`. The
// depth is kept for ambient occlusion only.
void Renderer::clear_main_target(std::span<const float> head, const gpu::TextureView& target) {
    gpu::RenderPassDesc desc;
    desc.label = "clear";
    desc.color = gpu::ColorAttachment{target, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store,
                                      encoded_clear_colour(head)};
    gpu::RenderPass pass(desc);
    pass.end();
}

uint32_t Renderer::draw_main_pass(std::span<const float> head, std::span<const DrawBatch> batches,
                                  const gpu::TextureView& target, bool keep_depth) {
    gpu::RenderPassDesc desc;
    desc.label = "main";
    desc.color = gpu::ColorAttachment{colour_target_.view, target, gpu::LoadOp::clear, gpu::StoreOp::discard,
                                      encoded_clear_colour(head)};
    desc.depth = gpu::DepthAttachment{depth_target_.view, gpu::LoadOp::clear,
                                      keep_depth ? gpu::StoreOp::store : gpu::StoreOp::discard, 1.0f};
    gpu::RenderPass pass(desc);
    if (header_value(head, header_slot::has_sky) > 0.5f) {
        pass.set_pipeline(sky_pipeline_);
        pass.set_bind_group(frame_only_bind_group_);
        pass.draw(3, 1);
    }
    pass.set_bind_group(frame_bind_group_);
    pass.set_vertex_buffer(1, instance_buffer_);
    draw_scene_batches(pass, batches);
    pass.end();
    return pass.draw_calls();
}

uint32_t Renderer::draw_shadow_cascades(std::span<const DrawBatch> batches, uint32_t cascades, bool shadows_on) {
    uint32_t calls = 0;
    // Without shadows one pass clears layer 0; layers 1 and 2 keep their
    // contents.
    const uint32_t passes = shadows_on ? cascades : 1;
    for (uint32_t i = 0; i < passes; ++i) {
        gpu::RenderPassDesc desc;
        desc.label = "shadow";
        desc.depth = gpu::DepthAttachment{shadow_layer_views_[i], gpu::LoadOp::clear, gpu::StoreOp::store, 1.0f};
        gpu::RenderPass pass(desc);
        if (shadows_on) {
            pass.set_pipeline(shadow_pipeline_);
            pass.set_bind_group(casc_bind_groups_[i]);
            pass.set_vertex_buffer(1, instance_buffer_);
            for (const DrawBatch& batch : batches) {
                if ((batch.pipeline_key & 3) != 0 || batch.casts_shadow == 0) continue;
                const GeometryRecord* geometry = geometries_.find(batch.geometry_id);
                if (geometry == nullptr) continue;
                pass.set_vertex_buffer(0, geometry->vertex_buffer);
                pass.set_index_buffer(geometry->index_buffer);
                pass.draw_indexed(geometry->index_count, batch.end - batch.first, 0, 0, batch.first);
            }
        }
        pass.end();
        calls += pass.draw_calls();
    }
    return calls;
}

uint32_t Renderer::draw_scene_batches(gpu::RenderPass& pass, std::span<const DrawBatch> batches) const {
    const uint32_t before = pass.draw_calls();
    const SceneTexture* white = scene_texture(0);
    FaceCull previous_cull = FaceCull::none;
    for (size_t i = 0; i < batches.size(); ++i) {
        const DrawBatch& batch = batches[i];
        const GeometryRecord* geometry = geometries_.find(batch.geometry_id);
        if (geometry == nullptr) continue;  // batching keeps stored geometry only
        const DrawBatch* previous = i > 0 ? &batches[i - 1] : nullptr;
        const FaceCull cull = face_culling ? batch.face_cull : FaceCull::none;
        if (previous == nullptr || previous->pipeline_key != batch.pipeline_key || previous_cull != cull)
            pass.set_pipeline(scene_pipeline(batch.pipeline_key, cull));
        previous_cull = cull;
        if (previous == nullptr || previous->texture_id != batch.texture_id ||
            previous->sampler_key != batch.sampler_key) {
            const SceneTexture* texture = scene_texture(batch.texture_id);
            if (texture == nullptr) texture = white;
            if (texture != nullptr)
                pass.set_bind_group(texture->bind_groups[texture_bind_group_index(batch.sampler_key)]);
        }
        pass.set_vertex_buffer(0, geometry->vertex_buffer);
        pass.set_index_buffer(geometry->index_buffer);
        pass.draw_indexed(geometry->index_count, batch.end - batch.first, 0, 0, batch.first);
    }
    return pass.draw_calls() - before;
}

uint32_t Renderer::draw_upscale(const gpu::TextureView& frame_view) {
    gpu::RenderPassDesc desc;
    desc.label = "upscale";
    desc.color = gpu::ColorAttachment{frame_view, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store,
                                      {0.0, 0.0, 0.0, 1.0}};
    gpu::RenderPass pass(desc);
    pass.set_pipeline(ui_pipeline_);
    pass.set_bind_group(low_res_target_->bind_group);
    pass.draw(4, 1);
    pass.end();
    return pass.draw_calls();
}

void Renderer::write_screenshot(const std::string& path) {
    FramePixels pixels = read_frame_pixels();
    auto written = write_png_file(path, pixels.rgba, pixels.width, pixels.height);
    if (!written) {
        // The request is consumed all the same, so a screenshot run still
        // ends, as a failure.
        std::cerr << "снимок: " << one_line_text(path + ": " + written.error()) << std::endl;
        screenshot_failed = true;
        return;
    }
    write_standard_output_line(screenshot_line(path, pixels.width, pixels.height));
}

FramePixels Renderer::read_frame_pixels() const {
    FramePixels pixels;
    if (last_frame_texture_ == nullptr) return pixels;
    const gpu::Texture& texture = *last_frame_texture_;
    if (gpu::bytes_per_texel(texture.format()) != 4) return pixels;
    // One allocation, converted in place: fresh pages cost more here than
    // the copy itself.
    pixels.rgba.resize(static_cast<size_t>(texture.width()) * texture.height() * 4);
    if (!gpu::read_texture(texture, std::as_writable_bytes(std::span<uint8_t>(pixels.rgba)))) return {};
    bool bgra =
        texture.format() == gpu::TextureFormat::Bgra8Unorm || texture.format() == gpu::TextureFormat::Bgra8UnormSrgb;
    for (size_t i = 0; i < pixels.rgba.size(); i += 4) {
        if (bgra) std::swap(pixels.rgba[i], pixels.rgba[i + 2]);
        pixels.rgba[i + 3] = 255;
    }
    pixels.width = texture.width();
    pixels.height = texture.height();
    return pixels;
}

}  // namespace qz
