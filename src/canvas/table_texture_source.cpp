/*
 * Serves the renderer pixels from the native state's canvas table, image table and picture cache,
 * each as BGRA texture pixels, and keeps no state of its own. A layer read sets a canvas's
 * layer_age to 3 and age_layers counts it down once per call. layers_shown passes the canvas of
 * each shown layer to take_dirty. refuse_hud starts a cooldown on a canvas with HUD operations and
 * rebuilds it from the native state.
 */
#include "canvas/table_texture_source.h"

#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"

namespace qz {
namespace {

TexturePixels pixels_of(const Pixmap& pixmap) {
    return TexturePixels{pixmap.pixels, pixmap.width, pixmap.height, PixelOrder::bgra};
}

}  // namespace

// Reads through canvas_for_reading rather than the table, and pairs the pixels with the entry's
// version; an id it does not find gives nothing.
std::optional<CanvasTexturePixels> TableTextureSource::canvas_for_texture(uint32_t id) {
    const CanvasEntry* entry = canvas_for_reading(native_, id);
    if (entry == nullptr) return std::nullopt;
    return CanvasTexturePixels{pixels_of(entry->pixels), entry->version};
}

std::optional<TexturePixels> TableTextureSource::image_for_texture(uint32_t id) {
    auto found = native_.image_table.find(id);
    if (found == native_.image_table.end()) return std::nullopt;
    return pixels_of(found->second);
}

// Each call lowers every canvas's layer_age by one and stops at zero, so a canvas not read as a
// layer reaches zero after three calls.
void TableTextureSource::age_layers() {
    for (auto& [id, entry] : native_.canvas_table) {
        if (entry.layer_age > 0) --entry.layer_age;
    }
}

std::optional<LayerCanvasPixels> TableTextureSource::canvas_for_layer(uint32_t id,
                                                                      std::optional<uint64_t> held_version) {
    auto found = native_.canvas_table.find(id);
    if (found == native_.canvas_table.end()) return std::nullopt;
    CanvasEntry& entry = found->second;
    // A layer read restarts the count at 3, whatever age the canvas had reached.
    entry.layer_age = 3;
    LayerCanvasPixels layer{pixels_of(entry.pixels), entry.version, std::nullopt,
                            entry.hud_ops ? &*entry.hud_ops : nullptr};
    // rows_to_copy picks the rows to copy from the version the caller already holds, which is
    // nullopt when it holds none.
    layer.rows = rows_to_copy(entry, held_version);
    return layer;
}

void TableTextureSource::layers_shown(std::span<const uint32_t> ids) {
    for (uint32_t id : ids) {
        auto found = native_.canvas_table.find(id);
        // Ids that are no longer in the canvas table are skipped.
        if (found != native_.canvas_table.end()) take_dirty(found->second);
    }
}

// Every change of a canvas's pixels and of the image set takes a new stamp.
std::optional<uint64_t> TableTextureSource::change_stamp() const { return native_.version_counter; }

std::optional<HudPicture> TableTextureSource::hud_picture(uint64_t key) {
    const Picture* picture = native_.picture_cache.find(key);
    if (picture == nullptr || picture->empty()) return std::nullopt;
    return HudPicture{pixels_of(picture->pixels), picture->reused};
}

void TableTextureSource::refuse_hud(uint32_t id) {
    auto found = native_.canvas_table.find(id);
    if (found == native_.canvas_table.end() || !found->second.hud_ops) return;
    // The cooldown is set before the rebuild. A missing canvas, or one without hud_ops, is left
    // untouched.
    found->second.hud_cooldown = hud_cooldown_batches;
    rebuild_canvas(native_, id);
}

}  // namespace qz
