#pragma once
// Where the pictures of the GPU heads-up display lie in its atlas: shelves
// of rows rounded to 8 texels, in a long-lived area (the top three
// quarters) for pictures drawn again in later batches and a scratch area
// below for new ones, which is given up first when space runs out.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qz {

struct AtlasShelf {
    uint32_t y = 0;       // top row in the atlas
    uint32_t height = 0;  // a multiple of 8
    uint32_t used = 0;    // width taken from the left
};

// A picture's texels in the atlas (inside its cell's one-texel border).
struct AtlasPlace {
    uint32_t x = 0, y = 0, w = 0, h = 0;
};

class HudAtlasPacker {
public:
    explicit HudAtlasPacker(uint32_t size);

    uint32_t size() const { return size_; }
    // The first row of the scratch area.
    uint32_t scratch_top() const { return size_ / 4 * 3; }

    const AtlasPlace* find(uint64_t key) const;

    enum class Outcome : uint8_t { placed, scratch_full, full };
    struct Placement {
        Outcome outcome = Outcome::full;
        AtlasPlace place;  // when placed
    };
    // Places a w × h picture in a cell of (w + 2) × (h + 2). Pictures used
    // again go to the long-lived area, others to the scratch area; from
    // `attempt` 1 on, a full scratch area sends them to the long-lived one.
    Placement place(uint64_t key, uint32_t w, uint32_t h, bool reused, uint32_t attempt);
    // Whether a picture of this size fits an empty atlas.
    bool ever_fits(uint32_t w, uint32_t h) const;

    void clear_scratch();
    void clear();

    size_t places() const { return long_places_.size() + scratch_places_.size(); }

private:
    struct Area {
        std::vector<AtlasShelf> shelves;
        uint32_t next_y = 0;
    };
    std::optional<AtlasPlace> cell_in(Area& area, uint32_t top, uint32_t bottom, uint32_t w, uint32_t h);

    uint32_t size_;
    Area long_area_;
    Area scratch_area_;
    std::unordered_map<uint64_t, AtlasPlace> long_places_;
    std::unordered_map<uint64_t, AtlasPlace> scratch_places_;
};

}  // namespace qz
