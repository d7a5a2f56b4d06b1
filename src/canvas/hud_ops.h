#pragma once
// A canvas left to the GPU heads-up display is kept as a list of ops: small
// cached pictures placed at canvas pixels, and drawImage records that the
// GPU draws from the source's texture. The pictures live in one cache
// shared by all canvases.

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "canvas/pixmap.h"

namespace qz {

struct HudImageDraw {
    bool has_mask = false;  // a clip mask picture applies
    uint64_t mask_key = 0;  // its picture key
    int32_t mask_x = 0;     // canvas pixel of its top-left corner
    int32_t mask_y = 0;
    // The destination rectangle's corners under the transform, in canvas
    // pixels: (dx, dy), (dx + dw, dy), (dx, dy + dh), (dx + dw, dy + dh).
    std::array<float, 8> quad{};
    // The source rectangle as texture coordinates: left, top, right, bottom.
    std::array<float, 4> source_rect{};
    uint32_t source_id = 0;  // a canvas or an image
    float opacity = 1;       // global alpha
    bool smoothing = true;
    bool operator==(const HudImageDraw&) const = default;
};

struct HudOp {
    uint64_t picture_key = 0;  // 0 for a drawImage
    std::optional<HudImageDraw> image;
    int32_t x = 0;  // canvas pixel of the picture's top-left corner
    int32_t y = 0;
    bool operator==(const HudOp&) const = default;
};

// One drawing op rasterized alone, trimmed to its non-transparent pixels.
struct Picture {
    Pixmap pixels;             // premultiplied, the canvas's byte order
    uint64_t last_used = 0;    // the batch counter of the last batch using it
    int32_t offset_x = 0;      // where the trimmed pixels lie in the untrimmed op;
    int32_t offset_y = 0;      // −1, −1 (with 1 × 1 pixels): the op draws nothing
    bool reused = false;       // used again by a later batch than the one that made it

    bool empty() const { return offset_x == -1 && offset_y == -1; }
};

// Pictures by key, with the bytes of their pixels counted.
class PictureCache {
public:
    Picture* find(uint64_t key);
    const Picture* find(uint64_t key) const;
    void insert(uint64_t key, Picture picture);
    // Drops every picture for which `keep` answers false.
    template <class Keep>
    void remove_unless(Keep keep) {
        for (auto it = pictures_.begin(); it != pictures_.end();) {
            if (keep(it->first, it->second)) {
                ++it;
                continue;
            }
            bytes_ -= it->second.pixels.pixels.size();
            it = pictures_.erase(it);
        }
    }

    size_t size() const { return pictures_.size(); }
    size_t bytes() const { return bytes_; }

private:
    std::unordered_map<uint64_t, Picture> pictures_;
    size_t bytes_ = 0;
};

}  // namespace qz
