#pragma once
// Reads PNG files that the player wrote.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qz::test {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom

    const uint8_t* pixel(uint32_t x, uint32_t y) const { return &rgba[(size_t{y} * width + x) * 4]; }
};

std::optional<Image> read_png(const std::string& path);

}  // namespace qz::test
