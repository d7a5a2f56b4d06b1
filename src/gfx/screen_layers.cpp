// Screen layers: the canvases the page lists in `QZN.layers`, each drawn
// from its GPU copy over the scene, refreshed by the rows that changed.

#include "gfx/screen_layers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>

#include "base/clock.h"
#include "base/text.h"
#include "canvas/native_state.h"
#include "gfx/binding_points.h"
#include "gfx/renderer.h"
#include "gfx/scene_arrays.h"

namespace qz {
namespace {

// Caps the list whatever count slot 0 claims.
constexpr size_t max_layers = 64;
// Rows copied through staging are padded to a multiple of 256 bytes.
constexpr uint32_t row_pitch_alignment = 256;

}  // namespace

std::vector<LayerEntry> read_layer_list(std::span<const float> layers) {
    std::vector<LayerEntry> list;
    if (layers.empty()) return list;
    // The count is the smallest of the claimed count, the number of whole six-float slots, and 64.
    // A 14-float list claiming 5 layers gives (14 − 1) / 6 = 2 entries.
    const size_t count = std::min<size_t>({scene_u32(layers[0]), (layers.size() - 1) / 6, max_layers});
    for (size_t k = 0; k < count; ++k) {
        const float* slot = layers.data() + 1 + 6 * k;
        LayerEntry entry{scene_u32(slot[0]), slot[1], slot[2], slot[3], slot[4], slot[5]};
        // A NaN opacity becomes 0 rather than passing through clamp.
        entry.opacity = std::isnan(entry.opacity) ? 0.0f : std::clamp(entry.opacity, 0.0f, 1.0f);
        // Comparisons with NaN are false, so NaN sizes fail the > 0 test. Infinite values are
        // caught by isfinite.
        const bool has_area = entry.width > 0 && entry.height > 0 && std::isfinite(entry.left) &&
                              std::isfinite(entry.top) && std::isfinite(entry.width) && std::isfinite(entry.height);
        if (has_area) list.push_back(entry);
    }
    return list;
}

std::array<float, 8> layer_uniform(const LayerEntry& layer, float window_width, float window_height) {
    const float w = window_width, h = window_height;
    // Worked example: in an 800-wide window, a layer with left 200 and width 400 spans x from
    // 2·200/800 − 1 = −0.5 to 2·600/800 − 1 = 0.5. y is flipped, so top 0 maps to +1.
    return {2 * layer.left / w - 1,
            1 - 2 * layer.top / h,
            2 * (layer.left + layer.width) / w - 1,
            1 - 2 * (layer.top + layer.height) / h,
            layer.opacity,
            0,
            0,
            0};
}

gpu::TextureArea frame_area_of_change(const LayerEntry& layer, uint32_t canvas_width, uint32_t canvas_height,
                                      const DirtyRows& changed, float pixel_ratio, uint32_t frame_width,
                                      uint32_t frame_height) {
    // One axis: the frame pixels from `first` to `last` (exclusive).
    const auto span = [&](float start, float length, uint32_t texels, int32_t from, int32_t to, uint32_t limit) {
        // Frame pixels per canvas pixel along this axis.
        const double per_texel = double{length} * pixel_ratio / texels;
        const double origin = double{start} * pixel_ratio;
        // Worked example: left 10, width 100, canvas 200, ratio 2 give per_texel 1 and origin 20.
        // Changed columns 50..60 give first floor(20 + 49) − 1 = 68 and last ceil(20 + 61) + 1 =
        // 82.
        const double first = std::floor(origin + per_texel * (from - 1)) - 1;
        const double last = std::ceil(origin + per_texel * (to + 1)) + 1;
        const auto cut = [&](double value) {
            // Clamping to 0..limit cuts the span to the frame; a negative start becomes 0.
            return static_cast<uint32_t>(std::clamp(value, 0.0, static_cast<double>(limit)));
        };
        return std::pair<uint32_t, uint32_t>{cut(first), cut(last)};
    };
    if (canvas_width == 0 || canvas_height == 0) return {};
    const auto [x0, x1] = span(layer.left, layer.width, canvas_width, changed.x0, changed.x1, frame_width);
    const auto [y0, y1] = span(layer.top, layer.height, canvas_height, changed.y0, changed.y1, frame_height);
    // An empty span on either axis means the change misses the frame.
    if (x0 >= x1 || y0 >= y1) return {};
    return gpu::TextureArea{x0, y0, x1 - x0, y1 - y0};
}

namespace {

// The heads-up display draws a canvas's pictures at whole device pixels;
// only where the canvas maps onto the screen pixel for pixel, at full
// opacity, does that give the pixels the canvas would show.
bool shown_pixel_for_pixel(const LayerEntry& layer, uint32_t width, uint32_t height, float ratio) {
    // Positions and sizes count as whole device pixels within 0.01.
    const auto whole = [](float value) { return std::fabs(value - std::round(value)) < 0.01f; };
    return layer.opacity >= 1.0f && std::fabs(layer.width * ratio - static_cast<float>(width)) < 0.01f &&
           std::fabs(layer.height * ratio - static_cast<float>(height)) < 0.01f && whole(layer.left * ratio) &&
           whole(layer.top * ratio);
}

}  // namespace

std::vector<uint32_t> Renderer::update_screen_layers(std::span<const float> layers, NativeState& state,
                                                     float pixel_ratio) {
    // These per-frame outputs are rebuilt from scratch on every call.
    layer_uploads = 0;
    std::vector<uint32_t> ids;
    layer_hud_slots_.clear();
    changed_frame_areas_.clear();
    TextureSource* source = state.texture_source;
    if (source == nullptr) return ids;
    const std::vector<LayerEntry> list = read_layer_list(layers);
    // A zero, negative or non-finite ratio falls back to 1.
    const float ratio = pixel_ratio > 0 && std::isfinite(pixel_ratio) ? pixel_ratio : 1.0f;
    // The window size in CSS pixels, the units layer rects use.
    const float window_width = static_cast<float>(surface_.config().width) / ratio;
    const float window_height = static_cast<float>(surface_.config().height) / ratio;
    const uint32_t limit = device_->limits().max_texture_dimension_2d;
    // Where in the frame a change of a layer's canvas shows.
    const auto note_change = [&](const LayerEntry& layer, uint32_t w, uint32_t h, const DirtyRows& changed) {
        changed_frame_areas_.push_back(frame_area_of_change(layer, w, h, changed, ratio, surface_.config().width,
                                                            surface_.config().height));
    };

    source->age_layers();
    // Canvases left to the heads-up display are drawn from their ops when
    // it can draw them exactly; otherwise from their pixels, made current.
    std::vector<HudLayer> hud_layers;
    // Maps each list index to its slot in hud_layers. SIZE_MAX marks a layer drawn from its
    // texture.
    std::vector<size_t> hud_of(list.size(), SIZE_MAX);
    for (size_t k = 0; k < list.size(); ++k) {
        const LayerEntry& layer = list[k];
        std::optional<LayerCanvasPixels> canvas = source->canvas_for_layer(layer.canvas_id, std::nullopt);
        if (!canvas || canvas->hud_ops == nullptr) continue;
        // After a failed creation, and for layers not shown pixel for pixel, the canvas goes back
        // to the source through refuse_hud. The second loop draws it from a texture only when the
        // source then gives it without hud ops.
        if (gpu_hud_failed_ || !shown_pixel_for_pixel(layer, canvas->pixels.width, canvas->pixels.height, ratio)) {
            source->refuse_hud(layer.canvas_id);
            continue;
        }
        const std::array<float, 8> uniform = layer_uniform(layer, window_width, window_height);
        hud_of[k] = hud_layers.size();
        hud_layers.push_back(HudLayer{*canvas->hud_ops, {uniform[0], uniform[1], uniform[2], uniform[3]},
                                      layer.canvas_id, static_cast<float>(canvas->pixels.width),
                                      static_cast<float>(canvas->pixels.height), layer.opacity});
    }
    if (!hud_layers.empty()) {
        const auto start = std::chrono::steady_clock::now();
        // The display is created on first need. A failure sets gpu_hud_failed_, so later frames
        // refuse candidates instead of retrying the creation.
        if (!gpu_hud_) {
            auto created = GpuHud::create(limit, surface_format_, ui_sampler_);
            if (created) {
                gpu_hud_ = std::move(created).value();
            } else {
                std::cerr << "hud: " << one_line_text(created.error()) << std::endl;
                gpu_hud_failed_ = true;
            }
        }
        std::vector<bool> drawn(hud_layers.size(), false);
        // With no display, drawn stays all false, and every candidate is refused below.
        if (gpu_hud_) drawn = gpu_hud_->prepare(hud_layers, *source, frame_counter, uploaded_texels);
        for (size_t k = 0; k < list.size(); ++k) {
            if (hud_of[k] == SIZE_MAX) continue;
            if (drawn[hud_of[k]]) {
                // Its ops may have changed anywhere.
                const HudLayer& hud = hud_layers[hud_of[k]];
                const auto w = static_cast<uint32_t>(hud.canvas_width), h = static_cast<uint32_t>(hud.canvas_height);
                // The whole canvas is marked as changed in the frame.
                note_change(list[k], w, h, DirtyRows{0, static_cast<int32_t>(h), 0, static_cast<int32_t>(w)});
                // Its texture is not kept current meanwhile.
                if (auto texture = layer_textures_.find(list[k].canvas_id); texture != layer_textures_.end())
                    texture->second.rows_stale = true;
                continue;
            }
            // A candidate the display did not draw falls back to the texture path in the loop
            // below.
            source->refuse_hud(list[k].canvas_id);
            hud_of[k] = SIZE_MAX;
        }
        // Counted once for the whole heads-up batch, with its time.
        ++layer_uploads;
        layer_upload_ms += ms_since(start);
    }
    if (gpu_hud_) gpu_hud_->sweep_sources(frame_counter);

    for (size_t k = 0; k < list.size(); ++k) {
        const LayerEntry& layer = list[k];
        if (hud_of[k] != SIZE_MAX) {
            ids.push_back(layer.canvas_id);
            layer_hud_slots_.push_back(hud_of[k]);
            continue;
        }
        auto found = layer_textures_.find(layer.canvas_id);
        std::optional<uint64_t> held;
        if (found != layer_textures_.end()) held = found->second.stamp;
        std::optional<LayerCanvasPixels> canvas = source->canvas_for_layer(layer.canvas_id, held);
        // A canvas that still comes with hud ops is not drawn from a texture.
        if (!canvas || canvas->hud_ops != nullptr) continue;
        const uint32_t w = canvas->pixels.width, h = canvas->pixels.height;
        // A canvas of a size the device cannot hold is skipped; its id is not returned, so it is
        // not drawn.
        if (w == 0 || h == 0 || w > limit || h > limit) continue;
        bool is_new = false;
        if (found == layer_textures_.end() || found->second.width != w || found->second.height != h) {
            LayerTexture record;
            gpu::TextureDesc desc;
            desc.width = w;
            desc.height = h;
            desc.format = texture_format_for(canvas->pixels.order);
            desc.usage = gpu::texture_copy_dst | gpu::texture_binding;
            desc.label = "canvas";
            record.texture = gpu::Texture(desc);
            // A new texture starts as zeros, so rows not yet copied hold no stale data.
            record.texture.clear_to_zero();
            // 32 bytes hold the eight floats from layer_uniform.
            record.uniform = gpu::Buffer({32, gpu::buffer_uniform | gpu::buffer_copy_dst, nullptr});
            record.bind_group.texture(ui_texture_unit, record.texture.view(), &ui_sampler_)
                .uniform(ui_uniform_binding, record.uniform);
            record.width = w;
            record.height = h;
            found = layer_textures_.insert_or_assign(layer.canvas_id, std::move(record)).first;
            is_new = true;
        }
        LayerTexture& record = found->second;
        // After frames drawn by the heads-up display the whole texture is
        // refreshed: its rows were not kept current meanwhile.
        if (record.stamp != canvas->version) {
            // A new texture, or one left behind by heads-up frames, gets every row; otherwise only
            // the changed rectangle is copied.
            const bool whole = is_new || record.rows_stale;
            // The rows the refresh copies, with the columns changed in them.
            const std::optional<DirtyRows> copied =
                whole ? DirtyRows{0, static_cast<int32_t>(h), 0, static_cast<int32_t>(w)} : canvas->rows;
            // The whole flag is passed as refresh_layer_texture's is_new parameter.
            refresh_layer_texture(record, *canvas, whole);
            // A refused upload keeps the old stamp, and the old pixels.
            if (record.stamp == canvas->version && copied) note_change(layer, w, h, *copied);
        }
        const std::array<float, 8> uniform = layer_uniform(layer, window_width, window_height);
        // Rewritten each frame, because the rect and the window size can change without the canvas
        // changing.
        record.uniform.write(0, std::span<const float>(uniform));
        ids.push_back(layer.canvas_id);
        // layer_hud_slots_ runs parallel to ids; SIZE_MAX means draw from the layer texture.
        layer_hud_slots_.push_back(SIZE_MAX);
    }
    // Done only on frames where rows were copied through staging.
    if (layer_rows_copied_) {
        staging_->close();
        staging_->reopen();
        layer_rows_copied_ = false;
    }
    // What carried a huge upload goes back once the GPU is done with it.
    staging_->give_back_spare_chunks();
    // Reports the ids drawn this frame, in list order.
    source->layers_shown(ids);
    return ids;
}

// Copies the changed rectangle, or the whole canvas when is_new is set, into the texture through
// staging. On success the record takes the canvas version.
void Renderer::refresh_layer_texture(LayerTexture& record, const LayerCanvasPixels& canvas, bool is_new) {
    const auto start = std::chrono::steady_clock::now();
    const uint32_t w = record.width, h = record.height;
    // The changed rows, and in them only the changed columns.
    int32_t y0 = 0, y1 = static_cast<int32_t>(h), x0 = 0, x1 = static_cast<int32_t>(w);
    if (!is_new) {
        // The changed rect is clamped to the texture. With no rows reported the range is empty, so
        // nothing is copied but the stamp still advances.
        y0 = canvas.rows ? std::clamp(canvas.rows->y0, 0, y1) : 0;
        y1 = canvas.rows ? std::clamp(canvas.rows->y1, 0, y1) : 0;
        x0 = canvas.rows ? std::clamp(canvas.rows->x0, 0, x1) : 0;
        x1 = canvas.rows ? std::clamp(canvas.rows->x1, 0, x1) : 0;
    }
    // The buffer must hold the whole canvas, since rows are addressed at the canvas's full row
    // stride.
    if (y0 < y1 && x0 < x1 && canvas.pixels.bytes.size() >= size_t{w} * h * 4) {
        const auto rows = static_cast<uint32_t>(y1 - y0), columns = static_cast<uint32_t>(x1 - x0);
        // The pitch rounds the copied row up to 256 bytes: 100 columns are 400 bytes, padded to
        // 512.
        const uint32_t pitch = (columns * 4 + row_pitch_alignment - 1) / row_pitch_alignment * row_pitch_alignment;
        std::optional<gpu::StagingRange> range = staging_->allocate(uint64_t{rows} * pitch, row_pitch_alignment);
        if (!range) {
            // The texture keeps its stamp, so the next frame tries again.
            std::cerr << "staging" << std::endl;
            return;
        }
        const size_t row_bytes = size_t{w} * 4;
        // The first changed pixel: y0 rows of w × 4 bytes, plus x0 pixels of 4 bytes.
        const uint8_t* first = canvas.pixels.bytes.data() + size_t{static_cast<uint32_t>(y0)} * row_bytes +
                               size_t{static_cast<uint32_t>(x0)} * 4;
        for (uint32_t r = 0; r < rows; ++r) {
            // Only columns × 4 bytes per row are copied; the padding up to pitch is left as it is.
            std::memcpy(range->bytes.data() + size_t{r} * pitch, first + size_t{r} * row_bytes, size_t{columns} * 4);
        }
        staging_->copy_to_texture(*range, pitch, record.texture, static_cast<uint32_t>(x0), static_cast<uint32_t>(y0),
                                  columns, rows);
        uploaded_texels += uint64_t{rows} * columns;
        layer_rows_copied_ = true;
    }
    // Reached also when nothing was copied, so an empty change still marks the version as held.
    record.stamp = canvas.version;
    record.rows_stale = false;
    ++layer_uploads;
    layer_upload_ms += ms_since(start);
}

// Draws the layers in list order. Heads-up layers go through the display and the rest as a
// four-vertex quad with their own bind group. Returns the number of draw calls added to the pass.
uint32_t Renderer::draw_screen_layers(gpu::RenderPass& pass, std::span<const uint32_t> layer_ids) {
    const uint32_t before = pass.draw_calls();
    for (size_t k = 0; k < layer_ids.size(); ++k) {
        // Ids beyond the slot list are taken as texture layers.
        const size_t hud_slot = k < layer_hud_slots_.size() ? layer_hud_slots_[k] : SIZE_MAX;
        if (hud_slot != SIZE_MAX && gpu_hud_) {
            gpu_hud_->draw(pass, hud_slot);
            continue;
        }
        auto found = layer_textures_.find(layer_ids[k]);
        // A layer whose texture was never made is skipped.
        if (found == layer_textures_.end()) continue;
        pass.set_pipeline(ui_pipeline_);
        pass.set_bind_group(found->second.bind_group);
        pass.draw(4, 1);
    }
    return pass.draw_calls() - before;
}

const LayerTexture* Renderer::layer_texture(uint32_t id) const {
    auto found = layer_textures_.find(id);
    return found != layer_textures_.end() ? &found->second : nullptr;
}

}  // namespace qz
