#pragma once
// Composite-operation names of the canvas and the blend modes they select.

#include <cstdint>
#include <string_view>

namespace qz {

enum class BlendMode : uint8_t {
    source_over,
    source,
    exclusive_or,
    plus,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    difference,
    hard_light,
    color_dodge,
    source_in,
    source_out,
    source_atop,
    destination_in,
    destination_out,
    destination_over,
};

// Exact, case-sensitive; every other name gives source-over.
BlendMode blend_mode_from_composite(std::string_view name);

// The canvas name of a blend mode ("source-over", "copy", ...).
std::string_view blend_mode_name(BlendMode mode);

}  // namespace qz
