#pragma once
// Screenshots: a finished frame written as an opaque RGBA PNG file.

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace qz {

// Writes width × height RGBA pixels (rows top to bottom) as an 8-bit RGBA
// PNG; an existing file is truncated.
Result<void> write_png_file(const std::string& path, std::span<const uint8_t> rgba, uint32_t width,
                            uint32_t height);

// The line printed once a shot is on disk: "снимок: {} ({}×{})".
std::string screenshot_line(const std::string& path, uint32_t width, uint32_t height);

}  // namespace qz
