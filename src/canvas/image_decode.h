#pragma once
// PNG, JPEG and WebP bytes to a canvas bitmap.

#include <cstdint>
#include <optional>
#include <span>

#include "canvas/pixmap.h"

namespace qz {

// Decoded images larger than this (width × height × 4 bytes) are refused.
// The fuzz build refuses images over four megapixels: a few header bytes
// can claim an image of hundreds of megabytes, which costs the fuzzer
// seconds per input and takes the same paths as a small one.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr uint64_t max_decoded_image_bytes = uint64_t{16} << 20;
#else
inline constexpr uint64_t max_decoded_image_bytes = uint64_t{512} << 20;
#endif

// The format is recognised from the bytes. None for anything that is not a
// whole, valid image of one of the three formats, is empty, or is too
// large; a broken file never ends the process.
std::optional<Pixmap> decode_image(std::span<const uint8_t> bytes);

// Straight-alpha RGBA rows as a premultiplied canvas bitmap.
Pixmap premultiplied_from_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);

}  // namespace qz
