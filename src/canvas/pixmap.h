#pragma once
// A premultiplied 8-bit bitmap, rows top to bottom, tightly packed. The
// bytes of a pixel are blue, green, red, alpha: cairo's ARGB32 as it lies
// in memory on a little-endian machine, so cairo draws on canvases and
// images in place. Scripts and screenshots see RGBA: the conversion happens
// where pixels enter or leave (image decoding, put and get image data, PNG
// export; the GPU uploads take BGRA rows).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "canvas/pixel_rect.h"

namespace qz {

struct Pixmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    static Pixmap transparent(uint32_t w, uint32_t h) {
        return Pixmap{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
    }
};

// Byte offsets of the channels inside a pixel.
inline constexpr int pixel_blue = 0;
inline constexpr int pixel_green = 1;
inline constexpr int pixel_red = 2;
inline constexpr int pixel_alpha = 3;

// Two 8-bit values multiplied as pixman and Skia multiply them: a × b / 255
// rounded to the nearest byte.
inline constexpr uint8_t times_byte(unsigned a, unsigned b) {
    const unsigned product = a * b + 128;
    return static_cast<uint8_t>((product + (product >> 8)) >> 8);
}

// The pixels of an area (inside the pixmap) made transparent.
void clear_area(Pixmap& pixmap, const PixelRect& area);
// The pixels of an area (inside the pixmap) as a pixmap of their own.
Pixmap copy_area(const Pixmap& pixmap, const PixelRect& area);
// The pixels of `area` that no rectangle of `covers` holds, put back into
// the pixmap from `kept` (a copy of that area).
void put_back_uncovered(const Pixmap& kept, const PixelRect& area, Pixmap& pixmap, std::span<const PixelRect> covers);

}  // namespace qz
