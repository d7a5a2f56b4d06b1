/*
 * Draws screen-canvas heads-up layers on the GPU from their recorded ops. prepare runs once per
 * frame before draw. It first finds the layers whose pictures could ever fit the atlas, then calls
 * build up to three times, clearing the packer's scratch area or the whole atlas between attempts.
 * build uploads newly placed pictures into one atlas texture and records per-layer commands.
 * update_sources then creates or refreshes a texture per drawImage source, and write_instances
 * copies the instance floats into vertex buffers. draw replays one layer's commands into a pass,
 * and sweep_sources drops source textures that have gone unused.
 */
#include "gfx/gpu_hud.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <string_view>

#include "base/env.h"
#include "gfx/scene_shaders.h"
#include "gfx/scene_texture.h"
#include "qz_shaders.h"

namespace qz {
namespace {

constexpr uint32_t max_atlas_size = 4096;
constexpr uint32_t max_source_side = 4096;
// Floats per instance: a copy is four vec4 attributes (16 floats) and an image seven (28),
// matching the counts passed to instanced_pipeline.
constexpr uint32_t copy_floats = 16;
constexpr uint32_t image_floats = 28;
constexpr uint32_t atlas_unit = 0;   // group 0: the atlas and its sampler
constexpr uint32_t source_unit = 1;  // group 1 of "hudimg": the source
// A step that uploads more atlas texels than this is reported (QZ_SPRDBG).
constexpr uint64_t heavy_upload_texels = 300000;

// Each instance reads `attributes` consecutive float32x4 values at locations 0 upward; 7
// attributes give a 112-byte stride with offsets 0, 16 and so on up to 96.
gpu::RenderPipeline instanced_pipeline(std::shared_ptr<const gpu::Program> program, uint32_t attributes,
                                       gpu::TextureFormat format, const char* label) {
    gpu::VertexBufferLayout layout;
    layout.stride = attributes * 16;
    layout.step = gpu::VertexStepMode::instance;
    for (uint32_t i = 0; i < attributes; ++i) layout.attributes.push_back({gpu::VertexFormat::float32x4, i * 16, i});
    gpu::RenderPipelineDesc desc;
    desc.program = std::move(program);
    desc.buffers = {layout};
    desc.color_format = format;
    desc.blend = gpu::premultiplied_blend();
    desc.topology = gpu::Topology::triangle_strip;
    desc.sample_count = 1;
    desc.label = label;
    return gpu::RenderPipeline(std::move(desc));
}

gpu::Buffer instance_buffer(uint64_t bytes, const char* label) {
    return gpu::Buffer({bytes, gpu::buffer_vertex | gpu::buffer_copy_dst, label});
}

// The smallest power of two holding `count` (1 for fewer than 2).
uint64_t capacity_for(uint64_t count) { return std::bit_ceil(std::max<uint64_t>(count, 1)); }

void append(std::vector<float>& out, std::initializer_list<float> values) { out.insert(out.end(), values); }

// The atlas picture an op needs: its own picture, or a drawImage's mask
// (none without a clip); 0 for none.
uint64_t atlas_key(const HudOp& op) {
    return op.image ? (op.image->has_mask ? op.image->mask_key : 0) : op.picture_key;
}

}  // namespace

Result<std::unique_ptr<GpuHud>> GpuHud::create(uint32_t max_texture_dimension, gpu::TextureFormat target_format,
                                               const gpu::Sampler& linear) {
    // Both programs are linked before anything is allocated, so a compile failure returns with
    // nothing half built.
    auto copy_program = link_program(shaders::hud_vert_glsl, shaders::hud_frag_glsl, "hud");
    if (!copy_program) return Error{copy_program.error()};
    auto image_program = link_program(shaders::hudimg_vert_glsl, shaders::hudimg_frag_glsl, "hudimg");
    if (!image_program) return Error{image_program.error()};

    std::unique_ptr<GpuHud> hud(new GpuHud());
    // The atlas side is the device limit clamped to 4096: a limit of 8192 gives 4096, and one of
    // 2048 gives 2048.
    hud->atlas_size_ = std::min(max_texture_dimension, max_atlas_size);
    gpu::TextureDesc desc;
    desc.width = hud->atlas_size_;
    desc.height = hud->atlas_size_;
    desc.format = gpu::TextureFormat::Bgra8Unorm;  // pictures keep the canvases' byte order
    desc.usage = gpu::texture_copy_dst | gpu::texture_binding;
    desc.label = "hud";
    hud->atlas_ = gpu::Texture(desc);
    hud->atlas_.clear_to_zero();
    // Only a pointer to the caller's sampler is kept, so that sampler must outlive the hud;
    // update_sources binds it into each new source's linear group.
    hud->linear_ = &linear;
    hud->atlas_group_.texture(atlas_unit, hud->atlas_.view(), &linear);
    hud->copy_pipeline_ = instanced_pipeline(std::move(copy_program).value(), 4, target_format, "hud");
    hud->image_pipeline_ = instanced_pipeline(std::move(image_program).value(), 7, target_format, "hudimg");
    gpu::SamplerDesc nearest;
    nearest.mag_filter = gpu::FilterMode::nearest;
    nearest.min_filter = gpu::FilterMode::nearest;
    nearest.mipmap_filter = gpu::FilterMode::nearest;
    hud->nearest_ = gpu::Sampler(nearest);
    hud->packer_ = HudAtlasPacker(hud->atlas_size_);
    // Starting sizes: 1024 copies take 65536 bytes and 64 images take 7168 bytes; write_instances
    // grows them.
    hud->copy_buffer_ = instance_buffer(hud->copy_capacity_ * copy_floats * 4, "hud копии");
    hud->image_buffer_ = instance_buffer(hud->image_capacity_ * image_floats * 4, "hud drawImage");
    hud->report_ = env_set("QZ_SPRDBG");
    return hud;
}

std::vector<bool> GpuHud::prepare(std::span<const HudLayer> layers, TextureSource& source, uint64_t frame_counter,
                                  uint64_t& uploaded_texels) {
    const uint64_t texels_before = uploaded_texels;
    // A canvas with a picture that no atlas could hold is drawn from its
    // pixels; the others are placed without it.
    std::vector<bool> placeable(layers.size(), true);
    for (size_t i = 0; i < layers.size(); ++i) {
        // A layer is placeable only if every op's picture could fit an empty atlas; an op with no
        // picture key, or whose picture the source no longer has, does not count against it.
        placeable[i] = std::all_of(layers[i].ops.begin(), layers[i].ops.end(), [&](const HudOp& op) {
            const uint64_t key = atlas_key(op);
            if (key == 0) return true;
            const std::optional<HudPicture> picture = source.hud_picture(key);
            return !picture || packer_.ever_fits(picture->pixels.width, picture->pixels.height);
        });
    }
    // A scratch failure on attempt 0 clears only the scratch area, and any other failure clears
    // the whole atlas. After a failure on attempt 2 the loop stops, and commands_ keeps only the
    // layers that build finished before failing.
    for (uint32_t attempt = 0; attempt < 3; ++attempt) {
        const Built result = build(layers, placeable, source, attempt, uploaded_texels);
        if (result == Built::done) break;
        // More pictures than the atlas holds at once: after the last
        // attempt the layers not reached are drawn from their pixels.
        if (attempt == 2) break;
        if (result == Built::scratch_full && attempt == 0) {
            packer_.clear_scratch();
        } else {
            if (report_) std::fputs("атлас HUD: с начала\n", stderr);
            packer_.clear();
        }
    }
    // Only atlas uploads are counted here, because update_sources adds its texels afterwards; the
    // report needs QZ_SPRDBG and more than 300000 new texels.
    if (report_ && uploaded_texels - texels_before > heavy_upload_texels) {
        std::fprintf(stderr, "кадр HUD: новых точек %llu, копий %zu\n",
                     static_cast<unsigned long long>(uploaded_texels - texels_before), copies_.size() / copy_floats);
    }
    std::vector<bool> drawn(layers.size(), false);
    // Layers that were never placeable, or were not reached in the last build, answer false.
    for (size_t i = 0; i < layers.size(); ++i) drawn[i] = commands_[i].has_value();
    // Sources are refreshed for every layer, including layers this call will not draw.
    update_sources(layers, source, frame_counter, uploaded_texels);
    write_instances();
    return drawn;
}

GpuHud::Built GpuHud::build(std::span<const HudLayer> layers, const std::vector<bool>& placeable,
                            TextureSource& source, uint32_t attempt, uint64_t& uploaded_texels) {
    // Each attempt starts from empty instance arrays and commands, so a retry never keeps what an
    // earlier attempt recorded.
    copies_.clear();
    images_.clear();
    commands_.assign(layers.size(), std::nullopt);
    // Converts an atlas place in texels to a uv rectangle: in a 4096 atlas, x = 1024 and w = 512
    // give u from 0.25 to 0.375.
    const auto s = static_cast<float>(atlas_size_);
    const auto atlas_rect = [&](const AtlasPlace& p) {
        return std::array<float, 4>{static_cast<float>(p.x) / s, static_cast<float>(p.y) / s,
                                    static_cast<float>(p.x + p.w) / s, static_cast<float>(p.y + p.h) / s};
    };
    for (size_t index = 0; index < layers.size(); ++index) {
        if (!placeable[index]) continue;
        const HudLayer& layer = layers[index];
        std::vector<HudCommand> list;
        // Copies between two drawImage ops form one run, so each run becomes a single instanced
        // draw.
        auto run_start = static_cast<uint32_t>(copies_.size() / copy_floats);
        const auto close_run = [&] {
            const auto count = static_cast<uint32_t>(copies_.size() / copy_floats);
            if (count > run_start) list.push_back(HudCommand{HudCommand::Kind::copies, run_start, count, 0, false});
            run_start = count;
        };
        for (const HudOp& op : layer.ops) {
            const uint64_t key = atlas_key(op);
            std::optional<AtlasPlace> place;
            if (key != 0) {
                const std::optional<HudPicture> picture = source.hud_picture(key);
                // An op whose picture is gone is skipped, yet its layer still counts as drawn.
                if (!picture) continue;  // pruned: not drawn
                // A picture placed in an earlier frame keeps its atlas place and is not uploaded
                // again.
                if (const AtlasPlace* found = packer_.find(key)) {
                    place = *found;
                } else {
                    const HudAtlasPacker::Placement placed =
                        packer_.place(key, picture->pixels.width, picture->pixels.height, picture->reused, attempt);
                    // A failed place abandons the whole build; prepare clears the atlas or its
                    // scratch area and calls build again.
                    if (placed.outcome != HudAtlasPacker::Outcome::placed) {
                        return placed.outcome == HudAtlasPacker::Outcome::scratch_full ? Built::scratch_full
                                                                                       : Built::full;
                    }
                    upload_picture(placed.place, picture->pixels, uploaded_texels);
                    place = placed.place;
                }
            }
            if (!op.image) {
                // A copy instance is the position in canvas pixels, the size, the atlas uv
                // rectangle, the layer rectangle, the canvas size, the opacity and one zero: 16
                // floats.
                const std::array<float, 4> uv = atlas_rect(*place);
                append(copies_, {static_cast<float>(op.x), static_cast<float>(op.y), static_cast<float>(place->w),
                                 static_cast<float>(place->h), uv[0], uv[1], uv[2], uv[3], layer.rect[0], layer.rect[1],
                                 layer.rect[2], layer.rect[3], layer.canvas_width, layer.canvas_height, layer.opacity, 0});
                continue;
            }
            // A drawImage closes the current run so draw order holds: the copies before it are
            // drawn first, then the image, then later copies.
            close_run();
            const HudImageDraw& image = *op.image;
            const std::array<float, 4> mask_uv = place ? atlas_rect(*place) : std::array<float, 4>{};
            // Without a mask the mask rectangle is 0, 0, 1, 1 with zero uv, and the float after
            // the combined opacity is 1 only when a mask was placed.
            const std::array<float, 4> mask_rect =
                place ? std::array<float, 4>{static_cast<float>(image.mask_x), static_cast<float>(image.mask_y),
                                             static_cast<float>(place->w), static_cast<float>(place->h)}
                      : std::array<float, 4>{0, 0, 1, 1};
            const auto instance = static_cast<uint32_t>(images_.size() / image_floats);
            images_.insert(images_.end(), image.quad.begin(), image.quad.end());
            images_.insert(images_.end(), image.source_rect.begin(), image.source_rect.end());
            append(images_, {layer.rect[0], layer.rect[1], layer.rect[2], layer.rect[3], layer.canvas_width,
                             layer.canvas_height, image.opacity * layer.opacity, place ? 1.0f : 0.0f});
            images_.insert(images_.end(), mask_rect.begin(), mask_rect.end());
            images_.insert(images_.end(), mask_uv.begin(), mask_uv.end());
            // The image command records its instance with end one past it; nearest is chosen
            // exactly when smoothing is off.
            list.push_back(HudCommand{HudCommand::Kind::image, instance, instance + 1, image.source_id, !image.smoothing});
        }
        close_run();
        commands_[index] = std::move(list);
    }
    return Built::done;
}

// The picture in its cell, with a transparent border of one texel so that
// filtering never reaches a neighbour.
void GpuHud::upload_picture(const AtlasPlace& place, const TexturePixels& pixels, uint64_t& uploaded_texels) {
    // The cell is the picture plus a one-texel border on every side: a 10×6 picture writes 12×8
    // texels starting one texel up and to the left of the place.
    const uint32_t cell_w = place.w + 2, cell_h = place.h + 2;
    std::vector<uint8_t> cell(size_t{cell_w} * cell_h * 4, 0);
    const size_t row_bytes = size_t{place.w} * 4;
    // Rows are copied only while the pixel bytes hold them, so a short buffer leaves the remaining
    // rows transparent.
    for (uint32_t y = 0; y < place.h && (size_t{y} + 1) * row_bytes <= pixels.bytes.size(); ++y) {
        std::copy_n(pixels.bytes.data() + y * row_bytes, row_bytes, cell.data() + ((size_t{y} + 1) * cell_w + 1) * 4);
    }
    atlas_.write(std::as_bytes(std::span<const uint8_t>(cell)), cell_w * 4, place.x - 1, place.y - 1, cell_w, cell_h);
    // The count includes the border: 96 texels for the 10×6 example.
    uploaded_texels += uint64_t{cell_w} * cell_h;
}

void GpuHud::update_sources(std::span<const HudLayer> layers, TextureSource& source, uint64_t frame_counter,
                            uint64_t& uploaded_texels) {
    for (const HudLayer& layer : layers) {
        for (const HudOp& op : layer.ops) {
            if (!op.image) continue;
            const uint32_t id = op.image->source_id;
            // A canvas is made ready as for the scene: one left to the
            // heads-up display itself is drawn first.
            std::optional<TexturePixels> pixels;
            // Images get stamp 1, so they are uploaded once after their texture is created (stamp
            // starts at UINT64_MAX) and not again; canvases are uploaded again whenever their
            // version changes.
            uint64_t stamp = 1;
            if (std::optional<CanvasTexturePixels> canvas = source.canvas_for_texture(id)) {
                pixels = canvas->pixels;
                stamp = canvas->version;
            } else {
                pixels = source.image_for_texture(id);
            }
            // Empty sources, and any over 4096 on a side, get no texture, and draw then skips
            // their image commands.
            if (!pixels || pixels->width == 0 || pixels->height == 0) continue;
            if (pixels->width > max_source_side || pixels->height > max_source_side) continue;
            auto found = sources_.find(id);
            // A new or resized source gets a fresh texture and bind groups; its stamp restarts at
            // UINT64_MAX, which forces an upload below.
            if (found == sources_.end() || found->second.width != pixels->width ||
                found->second.height != pixels->height) {
                HudSource created;
                gpu::TextureDesc desc;
                desc.width = pixels->width;
                desc.height = pixels->height;
                desc.format = texture_format_for(pixels->order);
                desc.usage = gpu::texture_copy_dst | gpu::texture_binding;
                desc.label = "hud источник";
                created.texture = gpu::Texture(desc);
                created.linear_group.texture(source_unit, created.texture.view(), linear_);
                created.nearest_group.texture(source_unit, created.texture.view(), &nearest_);
                created.width = pixels->width;
                created.height = pixels->height;
                found = sources_.insert_or_assign(id, std::move(created)).first;
            }
            HudSource& record = found->second;
            record.last_used = frame_counter;
            // If the bytes are fewer than width × height × 4, the stamp stays unchanged, so the
            // upload is tried again next frame.
            if (record.stamp != stamp && pixels->bytes.size() >= size_t{pixels->width} * pixels->height * 4) {
                record.texture.write(std::as_bytes(pixels->bytes), pixels->width * 4, 0, 0, pixels->width,
                                     pixels->height);
                record.stamp = stamp;
                uploaded_texels += uint64_t{pixels->width} * pixels->height;
            }
        }
    }
}

void GpuHud::sweep_sources(uint64_t frame_counter) {
    // A source last used at frame 100 is dropped by any sweep at frame 700 or later.
    std::erase_if(sources_, [&](const auto& item) { return item.second.last_used + source_max_age <= frame_counter; });
}

void GpuHud::write_instances() {
    const uint64_t copies = copies_.size() / copy_floats;
    // Capacity only grows, to the next power of two (1500 copies give 2048); the new buffer starts
    // empty and is filled by the write below.
    if (copies > copy_capacity_) {
        copy_capacity_ = capacity_for(copies);
        copy_buffer_ = instance_buffer(copy_capacity_ * copy_floats * 4, "hud копии");
    }
    if (copies > 0) copy_buffer_.write(0, std::span<const float>(copies_));
    const uint64_t images = images_.size() / image_floats;
    if (images > image_capacity_) {
        image_capacity_ = capacity_for(images);
        image_buffer_ = instance_buffer(image_capacity_ * image_floats * 4, "hud drawImage");
    }
    if (images > 0) image_buffer_.write(0, std::span<const float>(images_));
}

// Pipeline, atlas group and vertex buffer are bound again only when the command kind changes. Each
// image still sets its own source group and makes its own draw, while a copy run draws end - first
// instances of a 4-vertex strip.
uint32_t GpuHud::draw(gpu::RenderPass& pass, size_t index) {
    if (index >= commands_.size() || !commands_[index]) return 0;
    const uint32_t before = pass.draw_calls();
    enum class State : uint8_t { none, copies, images };
    State state = State::none;
    for (const HudCommand& command : *commands_[index]) {
        if (command.kind == HudCommand::Kind::image) {
            auto source = sources_.find(command.source_id);
            // An image whose source has no texture (empty, too large or dropped) is skipped
            // without drawing.
            if (source == sources_.end()) continue;
            if (state != State::images) {
                pass.set_pipeline(image_pipeline_);
                pass.set_bind_group(atlas_group_);
                pass.set_vertex_buffer(0, image_buffer_);
                state = State::images;
            }
            pass.set_bind_group(command.nearest ? source->second.nearest_group : source->second.linear_group);
            pass.draw(4, 1, 0, command.first);
            continue;
        }
        if (state != State::copies) {
            pass.set_pipeline(copy_pipeline_);
            pass.set_bind_group(atlas_group_);
            pass.set_vertex_buffer(0, copy_buffer_);
            state = State::copies;
        }
        pass.draw(4, command.end - command.first, 0, command.first);
    }
    // The difference of the pass counter counts only this layer's calls, even when the pass has
    // recorded others.
    return pass.draw_calls() - before;
}

}  // namespace qz
