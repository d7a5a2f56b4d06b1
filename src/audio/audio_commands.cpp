/*
 * Turns a JSON batch text into typed commands and applies them to an AudioGraph.
 * parse_audio_commands reads each entry's operation name and hands its positional arguments to
 * parse_command through CommandArgs, which reads missing or wrongly typed arguments as zero, empty
 * text or an empty option. apply_audio_command dispatches each command variant to CommandApplier,
 * which looks nodes up by id and skips the node changes for ids with no node. apply_audio_commands
 * reads the graph's time once and uses it for the whole batch.
 */
#include "audio/audio_commands.h"

#include <algorithm>
#include <cmath>

#include "base/json_read.h"
#include "bridge/bridge_value.h"

namespace qz {
namespace {

using Element = simdjson::dom::element;
using namespace audio_command;

// An id: clamped to 0..4294967295 and truncated; NaN gives 0.
uint32_t id_from_number(double number) {
    if (std::isnan(number)) return 0;
    return static_cast<uint32_t>(std::clamp(number, 0.0, 4294967295.0));
}

// Accepts any JSON number, integer or not; anything else, including a numeric string, gives
// nothing.
std::optional<double> number_of(Element value) {
    double number = 0;
    if (value.get_double().get(number) != simdjson::SUCCESS) return std::nullopt;
    return number;
}

// Argument forms, by position; a missing argument reads as null.
struct CommandArgs {
    simdjson::dom::array command;

    // A missing index reads as nullopt, which the typed readers below turn into 0, an empty string
    // or an empty option.
    std::optional<Element> at(size_t index) const {
        Element value;
        if (command.at(index).get(value) != simdjson::SUCCESS) return std::nullopt;
        return value;
    }
    std::optional<double> number(size_t index) const {
        const auto value = at(index);
        return value ? number_of(*value) : std::nullopt;
    }
    // A missing or non-numeric id reads as 0; for example 3.7 gives 3 and -5 gives 0.
    uint32_t id(size_t index) const { return id_from_number(number(index).value_or(0.0)); }
    double time(size_t index) const { return number(index).value_or(0.0); }
    float value(size_t index) const { return saturate_f32(number(index).value_or(0.0)); }
    std::string text(size_t index) const {
        std::string_view text;
        const auto value = at(index);
        if (!value || value->get_string().get(text) != simdjson::SUCCESS) return {};
        return std::string(text);
    }
    // Each field is filled only when the JSON value has that type, so a string sets only text and
    // true sets only boolean; a missing argument leaves all three empty.
    OptionValue option(size_t index) const {
        OptionValue option;
        const auto value = at(index);
        if (!value) return option;
        std::string_view text;
        bool boolean = false;
        if (value->get_string().get(text) == simdjson::SUCCESS) option.text = std::string(text);
        if (value->get_bool().get(boolean) == simdjson::SUCCESS) option.boolean = boolean;
        option.number = number_of(*value);
        return option;
    }
};

std::optional<AutomationOp> automation_op(std::string_view name) {
    if (name == "set") return AutomationOp::set;
    if (name == "lin") return AutomationOp::linear_ramp;
    if (name == "exp") return AutomationOp::exponential_ramp;
    if (name == "tgt") return AutomationOp::target;
    if (name == "now") return AutomationOp::now;
    if (name == "cancel") return AutomationOp::cancel;
    return std::nullopt;
}

std::optional<AudioCommand> parse_command(std::string_view op, const CommandArgs& args) {
    // Arguments past the end of the array read as zero; for example ["st", 5, 1.5] gives Start{5,
    // 1.5, 0}.
    if (op == "n") return CreateNode{args.id(1), node_kind_from_name(args.text(2))};
    if (op == "c") return Connect{args.id(1), args.id(2)};
    if (op == "d") return DisconnectAll{args.id(1)};
    if (op == "dd") return Disconnect{args.id(1), args.id(2)};
    if (op == "st") return Start{args.id(1), args.time(2), args.time(3)};
    if (op == "sp") return Stop{args.id(1), args.time(2)};
    if (op == "o") return SetOption{args.id(1), args.text(2), args.option(3)};
    if (op == "p") {
        // An unknown automation op changes nothing.
        const std::optional<AutomationOp> automation = automation_op(args.text(3));
        if (!automation) return std::nullopt;
        // Indices 4, 5 and 6 give the value, the time and the time constant; missing ones read as
        // 0.
        return Automate{args.id(1), args.text(2), *automation, args.value(4), args.time(5), args.time(6)};
    }
    if (op == "L") {
        SetListener listener;
        // The nine listener values come from indices 1 to 9, so a shorter command leaves the rest
        // at 0.
        for (size_t i = 0; i < listener.values.size(); ++i) listener.values[i] = args.value(i + 1);
        return listener;
    }
    if (op == "x") return ReleaseNode{args.id(1)};
    if (op == "xb") return ReleaseBuffer{args.id(1)};
    return std::nullopt;
}

AudioNode* find_node(AudioGraph& graph, uint32_t id) {
    const auto found = graph.nodes.find(id);
    return found == graph.nodes.end() ? nullptr : &found->second;
}

template <size_t N>
uint8_t mode_from_name(const std::optional<std::string>& name, const std::array<std::string_view, N>& names) {
    if (!name) return 0;
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == *name) return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

// Modes 1 and up; any other name is mode 0 (sine, lowpass).
constexpr std::array<std::string_view, 3> waveform_names{"square", "sawtooth", "triangle"};
constexpr std::array<std::string_view, 6> filter_names{"highpass", "bandpass", "notch",
                                                      "peaking", "lowshelf", "highshelf"};

// A value that is not a number takes the fallback, so a refDistance given as text sets 1.
float number_or(const OptionValue& value, float fallback) {
    return value.number ? saturate_f32(*value.number) : fallback;
}

void set_option(AudioNode& node, const SetOption& option) {
    const std::string& key = option.key;
    const OptionValue& value = option.value;
    switch (node.kind) {
        case NodeKind::osc:
            if (key == "type") node.mode = mode_from_name(value.text, waveform_names);
            break;
        case NodeKind::biquad:
            if (key == "type") node.mode = mode_from_name(value.text, filter_names);
            break;
        case NodeKind::buf:
            // Only a JSON true turns looping on; false, a string or a number gives 0.
            if (key == "loop") node.mode = value.boolean.value_or(false) ? 1 : 0;
            // A buffer value that is not a number clears the id to 0.
            if (key == "buffer") node.buffer_id = value.number ? id_from_number(*value.number) : 0;
            break;
        case NodeKind::panner:
            if (key == "refDistance") node.ref_distance = number_or(value, 1);
            if (key == "maxDistance") node.max_distance = number_or(value, 10000);
            if (key == "rolloffFactor") node.rolloff_factor = number_or(value, 1);
            break;
        // Other kinds ignore every option, as do unknown keys for the kinds above.
        default: break;
    }
}

void automate(AudioParam& param, const Automate& command, double now) {
    // Each event carries the command's value and time constant; only the time differs between ops.
    const auto insert = [&](uint32_t kind, double time) {
        insert_automation_event(param, {kind, command.value, time, command.time_constant});
    };
    switch (command.op) {
        case AutomationOp::set: insert(AutomationEvent::set, command.time); break;
        case AutomationOp::linear_ramp: insert(AutomationEvent::linear_ramp, command.time); break;
        case AutomationOp::exponential_ramp: insert(AutomationEvent::exponential_ramp, command.time); break;
        case AutomationOp::target: insert(AutomationEvent::target, command.time); break;
        // "now" ignores the command's time and sets the value at the start of the next quantum.
        case AutomationOp::now: insert(AutomationEvent::set, now); break;
        case AutomationOp::cancel: cancel_automation_events(param, command.time); break;
    }
}

struct CommandApplier {
    AudioGraph& graph;
    double now;

    // started_sources holds node pointers by id, so entries for the old node under this id go
    // before the node is replaced.
    void operator()(const CreateNode& c) const {
        graph.started_sources.erase(c.id);
        graph.ringing_filters.erase(c.id);
        graph.nodes.insert_or_assign(c.id, make_audio_node(c.kind, now));
    }
    void operator()(const Connect& c) const {
        if (AudioNode* source = find_node(graph, c.source)) {
            // Adding an existing connection again keeps a single entry.
            if (std::find(source->outputs.begin(), source->outputs.end(), c.destination) == source->outputs.end()) {
                source->outputs.push_back(c.destination);
            }
        }
        // The destination is marked even when the source id has no node.
        if (AudioNode* target = find_node(graph, c.destination)) target->had_input = true;
    }
    void operator()(const DisconnectAll& c) const {
        if (AudioNode* node = find_node(graph, c.id)) node->outputs.clear();
    }
    void operator()(const Disconnect& c) const {
        if (AudioNode* node = find_node(graph, c.id)) std::erase(node->outputs, c.destination);
    }
    void operator()(const Start& c) const {
        AudioNode* node = find_node(graph, c.id);
        if (node == nullptr) return;
        node->started = true;
        // Only source kinds enter started_sources; a repeated start overwrites the same entry.
        if (is_source_kind(node->kind)) graph.started_sources.insert_or_assign(c.id, node);
        // A start time in the past is moved to now; for example when 1.0 with now 2.5 starts at
        // 2.5.
        node->start_time = std::max(c.when, now);
        node->offset = c.offset;
        // Buffer sources also reset their play position on each start.
        if (node->kind == NodeKind::buf) node->position = -1;
    }
    void operator()(const Stop& c) const {
        AudioNode* node = find_node(graph, c.id);
        if (node == nullptr) return;
        node->stopped = true;
        // As with start, a stop time in the past becomes now.
        node->stop_time = std::max(c.when, now);
    }
    void operator()(const SetOption& c) const {
        if (AudioNode* node = find_node(graph, c.id)) set_option(*node, c);
    }
    void operator()(const Automate& c) const {
        AudioNode* node = find_node(graph, c.id);
        if (node == nullptr) return;
        if (AudioParam* param = node->param(c.param)) automate(*param, c, now);
    }
    void operator()(const SetListener& c) const { graph.listener = c.values; }
    void operator()(const ReleaseNode& c) const {
        // Only marks the node; it stays in the graph and keeps its connections here.
        if (AudioNode* node = find_node(graph, c.id)) node->released = true;
    }
    // Freed once no source names it (at the next collection).
    void operator()(const ReleaseBuffer& c) const {
        if (graph.buffers.contains(c.id)) graph.released_buffers.insert(c.id);
    }
};

}  // namespace

std::vector<AudioCommand> parse_audio_commands(std::string_view text) {
    // One parser per thread keeps its buffers from batch to batch.
    thread_local simdjson::dom::parser parser;
    std::vector<AudioCommand> commands;
    Element document;
    simdjson::dom::array batch;
    if (parse_script_json(parser, text, document) != simdjson::SUCCESS ||
        document.get_array().get(batch) != simdjson::SUCCESS) {
        return commands;
    }
    commands.reserve(batch.size());
    for (Element entry : batch) {
        simdjson::dom::array command;
        std::string_view op;
        if (entry.get_array().get(command) != simdjson::SUCCESS) continue;
        // An empty array fails here too, since index 0 is missing.
        if (command.at(0).get_string().get(op) != simdjson::SUCCESS) continue;
        if (auto parsed = parse_command(op, CommandArgs{command})) commands.push_back(std::move(*parsed));
    }
    return commands;
}

void apply_audio_command(AudioGraph& graph, const AudioCommand& command, double now) {
    std::visit(CommandApplier{graph, now}, command);
}

void apply_audio_commands(AudioGraph& graph, std::string_view text) {
    // Read once, so every command in the batch clamps its start and stop times against the same
    // moment.
    const double now = graph.now();
    for (const AudioCommand& command : parse_audio_commands(text)) apply_audio_command(graph, command, now);
}

}  // namespace qz
