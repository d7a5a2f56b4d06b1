#pragma once
// The canvas composite operations and their names.

#include <cstdint>
#include <string_view>

namespace qz {

enum class CompositeOperation : uint8_t {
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
CompositeOperation composite_operation_from_name(std::string_view name);

// The canvas name of an operation ("source-over", "copy", ...).
std::string_view composite_operation_name(CompositeOperation mode);

}  // namespace qz
