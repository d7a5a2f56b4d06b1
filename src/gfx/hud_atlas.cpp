/*
 * Packs heads-up display pictures into shelves of a square atlas. The atlas is split at
 * scratch_top() into a long-lived area above and a scratch area below, each with its own shelves
 * and key-to-place map. place puts new pictures in the scratch area, and reused ones (or new ones
 * on a retry) in the long-lived area. clear_scratch empties only the scratch area so it can fill
 * again.
 */
#include "gfx/hud_atlas.h"

namespace qz {
namespace {

// The height plus the two border rows, rounded up to a multiple of 8 in 64 bits: h = 10 gives 12,
// then 16.
uint64_t shelf_height(uint32_t h) { return (uint64_t{h} + 2 + 7) / 8 * 8; }

}  // namespace

HudAtlasPacker::HudAtlasPacker(uint32_t size) : size_(size) {}

const AtlasPlace* HudAtlasPacker::find(uint64_t key) const {
    if (auto found = long_places_.find(key); found != long_places_.end()) return &found->second;
    if (auto found = scratch_places_.find(key); found != scratch_places_.end()) return &found->second;
    return nullptr;
}

bool HudAtlasPacker::ever_fits(uint32_t w, uint32_t h) const {
    return uint64_t{w} + 2 <= size_ && shelf_height(h) <= scratch_top();
}

// The first shelf of the cell's height with room takes it; otherwise a new
// shelf opens below the last one, between `top` and `bottom`.
std::optional<AtlasPlace> HudAtlasPacker::cell_in(Area& area, uint32_t top, uint32_t bottom, uint32_t w, uint32_t h) {
    const uint64_t cell_width = uint64_t{w} + 2;
    const uint64_t height = shelf_height(h);
    if (cell_width > size_) return std::nullopt;
    for (AtlasShelf& shelf : area.shelves) {
        // Only shelves of the exact rounded height take the cell, so pictures 9 and 14 texels high
        // share 16-row shelves.
        if (shelf.height != height || shelf.used + cell_width > size_) continue;
        const AtlasPlace place{shelf.used + 1, shelf.y + 1, w, h};
        shelf.used += static_cast<uint32_t>(cell_width);
        return place;
    }
    const uint64_t y = uint64_t{top} + area.next_y;
    // bottom is exclusive; once no new shelf fits, this height fails even if other shelves still
    // have width left.
    if (y + height > bottom) return std::nullopt;
    area.shelves.push_back(AtlasShelf{static_cast<uint32_t>(y), static_cast<uint32_t>(height),
                                      static_cast<uint32_t>(cell_width)});
    area.next_y += static_cast<uint32_t>(height);
    return AtlasPlace{1, static_cast<uint32_t>(y) + 1, w, h};
}

HudAtlasPacker::Placement HudAtlasPacker::place(uint64_t key, uint32_t w, uint32_t h, bool reused, uint32_t attempt) {
    std::optional<AtlasPlace> cell;
    if (!reused) {
        cell = cell_in(scratch_area_, scratch_top(), size_, w, h);
        if (cell) {
            scratch_places_[key] = *cell;
            return Placement{Outcome::placed, *cell};
        }
        // On attempt 0 a new picture never spills into the long-lived area.
        if (attempt == 0) return Placement{Outcome::scratch_full, {}};
    }
    cell = cell_in(long_area_, 0, scratch_top(), w, h);
    if (!cell) return Placement{Outcome::full, {}};
    long_places_[key] = *cell;
    return Placement{Outcome::placed, *cell};
}

void HudAtlasPacker::clear_scratch() {
    scratch_area_ = Area{};
    scratch_places_.clear();
}

void HudAtlasPacker::clear() {
    clear_scratch();
    long_area_ = Area{};
    long_places_.clear();
}

}  // namespace qz
