/*
 * Maps canvas composite-operation names to CompositeOperation values and back, through one table
 * of 18 name and mode pairs searched linearly in both directions.
 */
#include "canvas/composite_operation.h"

#include <array>

namespace qz {
namespace {

struct CompositeName {
    std::string_view name;
    CompositeOperation mode;
};

// Holds one entry per enumerator. The canvas name "copy" maps to source, "xor" to exclusive_or and
// "lighter" to plus.
constexpr std::array<CompositeName, 18> composite_names{{
    {"source-over", CompositeOperation::source_over},
    {"copy", CompositeOperation::source},
    {"xor", CompositeOperation::exclusive_or},
    {"lighter", CompositeOperation::plus},
    {"multiply", CompositeOperation::multiply},
    {"screen", CompositeOperation::screen},
    {"overlay", CompositeOperation::overlay},
    {"darken", CompositeOperation::darken},
    {"lighten", CompositeOperation::lighten},
    {"difference", CompositeOperation::difference},
    {"hard-light", CompositeOperation::hard_light},
    {"color-dodge", CompositeOperation::color_dodge},
    {"source-in", CompositeOperation::source_in},
    {"source-out", CompositeOperation::source_out},
    {"source-atop", CompositeOperation::source_atop},
    {"destination-in", CompositeOperation::destination_in},
    {"destination-out", CompositeOperation::destination_out},
    {"destination-over", CompositeOperation::destination_over},
}};

}  // namespace

// Compares byte for byte, so "Copy" or " copy" falls back to source-over.
CompositeOperation composite_operation_from_name(std::string_view name) {
    for (const CompositeName& entry : composite_names) {
        if (entry.name == name) return entry.mode;
    }
    return CompositeOperation::source_over;
}

// Gets past the table only for a value outside the enumerators.
std::string_view composite_operation_name(CompositeOperation mode) {
    for (const CompositeName& entry : composite_names) {
        if (entry.mode == mode) return entry.name;
    }
    return "source-over";
}

}  // namespace qz
