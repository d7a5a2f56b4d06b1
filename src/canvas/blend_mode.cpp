/*
 * Maps canvas composite-operation names to blend modes and back through one table, searched
 * linearly in both directions. The table holds one entry per enumerator, with each name and each
 * mode appearing once, so either lookup finds at most one match.
 */
#include "canvas/blend_mode.h"

#include <array>

namespace qz {
namespace {

struct CompositeName {
    std::string_view name;
    BlendMode mode;
};

// Some canvas names differ from the mode's name: "copy" is source, "xor" is exclusive_or and
// "lighter" is plus.
constexpr std::array<CompositeName, 18> composite_names{{
    {"source-over", BlendMode::source_over},
    {"copy", BlendMode::source},
    {"xor", BlendMode::exclusive_or},
    {"lighter", BlendMode::plus},
    {"multiply", BlendMode::multiply},
    {"screen", BlendMode::screen},
    {"overlay", BlendMode::overlay},
    {"darken", BlendMode::darken},
    {"lighten", BlendMode::lighten},
    {"difference", BlendMode::difference},
    {"hard-light", BlendMode::hard_light},
    {"color-dodge", BlendMode::color_dodge},
    {"source-in", BlendMode::source_in},
    {"source-out", BlendMode::source_out},
    {"source-atop", BlendMode::source_atop},
    {"destination-in", BlendMode::destination_in},
    {"destination-out", BlendMode::destination_out},
    {"destination-over", BlendMode::destination_over},
}};

}  // namespace

BlendMode blend_mode_from_composite(std::string_view name) {
    for (const CompositeName& entry : composite_names) {
        if (entry.name == name) return entry.mode;
    }
    // Unknown, misspelled or differently cased names fall back to source-over rather than failing.
    return BlendMode::source_over;
}

std::string_view blend_mode_name(BlendMode mode) {
    for (const CompositeName& entry : composite_names) {
        if (entry.mode == mode) return entry.name;
    }
    return "source-over";
}

}  // namespace qz
