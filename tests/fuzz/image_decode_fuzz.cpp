// Image files, as data URLs bring them: PNG, JPEG or WebP bytes decoded
// into premultiplied pixels of the size the image gives, no colour above
// its alpha.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "canvas/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = qz::decode_image(std::span<const uint8_t>(data, size));
    if (!image) return 0;
    if (image->pixels.size() != size_t{image->width} * image->height * 4) std::abort();
    for (size_t at = 0; at < image->pixels.size(); at += 4) {
        const uint8_t alpha = image->pixels[at + qz::pixel_alpha];
        if (image->pixels[at] > alpha || image->pixels[at + 1] > alpha || image->pixels[at + 2] > alpha) std::abort();
    }
    return 0;
}
