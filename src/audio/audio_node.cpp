/*
 * Maps node kinds to their command names and parameter defaults through one table indexed by the
 * enum value, so creation and lookup by name share one slot order.
 */
#include "audio/audio_node.h"

#include <algorithm>

namespace qz {
namespace {

struct ParamDefault {
    std::string_view name;
    float value;
};

struct KindEntry {
    std::string_view name;
    NodeKind kind;
    std::array<ParamDefault, max_node_params> params;
    uint8_t param_count;
};

// Kinds, their names in creation commands and their parameters in slot order.
constexpr std::array<KindEntry, 7> kind_table{{
    {"", NodeKind::destination, {}, 0},
    {"osc", NodeKind::osc, {{{"frequency", 440}, {"detune", 0}, {}}}, 2},
    {"gain", NodeKind::gain, {{{"gain", 1}, {}, {}}}, 1},
    {"biquad", NodeKind::biquad, {{{"frequency", 350}, {"Q", 1}, {"gain", 0}}}, 3},
    {"buf", NodeKind::buf, {{{"playbackRate", 1}, {}, {}}}, 1},
    {"spanner", NodeKind::spanner, {{{"pan", 0}, {}, {}}}, 1},
    {"panner", NodeKind::panner, {{{"px", 0}, {"py", 0}, {"pz", 0}}}, 3},
}};

// Indexes by the enum value, so kind_table rows must stay in NodeKind declaration order.
const KindEntry& entry_for(NodeKind kind) { return kind_table[static_cast<size_t>(kind)]; }

}  // namespace

NodeKind node_kind_from_name(std::string_view name) {
    // The search starts past the destination row, so no command can create a destination; "osc"
    // gives NodeKind::osc, and an unlisted name falls through to gain.
    const auto found = std::find_if(kind_table.begin() + 1, kind_table.end(),
                                    [name](const KindEntry& entry) { return entry.name == name; });
    return found == kind_table.end() ? NodeKind::gain : found->kind;
}

AudioNode make_audio_node(NodeKind kind, double now) {
    AudioNode node;
    node.kind = kind;
    node.created = now;
    const KindEntry& entry = entry_for(kind);
    node.param_count = entry.param_count;
    // Only the first param_count slots get defaults; the rest keep their value-initialised
    // AudioParam.
    for (size_t i = 0; i < entry.param_count; ++i) node.params[i].base_value = entry.params[i].value;
    return node;
}

AudioParam* AudioNode::param(std::string_view name) {
    const KindEntry& entry = entry_for(kind);
    for (size_t i = 0; i < param_count; ++i) {
        // Names match only within the node's own kind: "gain" is slot 0 on a gain node, slot 2 on
        // a biquad, and null on an osc.
        if (entry.params[i].name == name) return &params[i];
    }
    return nullptr;
}

bool is_source_kind(NodeKind kind) { return kind == NodeKind::osc || kind == NodeKind::buf; }

}  // namespace qz
