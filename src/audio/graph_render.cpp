#include "audio/graph_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "audio/node_render.h"

namespace qz {
namespace {

constexpr double collection_interval = 0.5;
constexpr double debug_interval = 2.0;

// A filter goes on ringing after its input falls silent; it is rendered
// until what it holds falls below this (-120 dB), as a browser renders a
// node for its tail time.
constexpr float ringing_floor = 1e-6f;

bool still_rings(const AudioNode& node) {
    return std::any_of(node.filter_state.begin(), node.filter_state.end(),
                       [](float s) { return std::fabs(s) >= ringing_floor; });
}

// The nodes downstream of a source that plays in this quantum or of a filter
// that still rings, found along the outputs, and who feeds whom among them.
// Only these are rendered: the rest would render silence, and a game's dead
// branches would take the render cache from its live ones. The walk starts
// from the started sources and ringing filters alone, so its cost follows
// the sound that plays, not the nodes that wait to be collected.
void find_fed_nodes(AudioGraph& graph, double now) {
    // A source scheduled past this quantum has nothing to give yet.
    const double quantum_end = now + static_cast<double>(quantum_frames) / graph.sample_rate;
    for (auto& entry : graph.inputs) entry.second.clear();
    graph.fed.clear();
    std::vector<uint32_t>& pending = graph.fed_pending;
    pending.clear();
    const auto seed = [&](uint32_t id, bool feeds) {
        if (feeds && graph.fed.insert(id).second) pending.push_back(id);
    };
    for (const auto& [id, node] : graph.started_sources) seed(id, !node->ended && node->start_time < quantum_end);
    for (const uint32_t id : graph.ringing_filters) seed(id, graph.nodes.contains(id));
    while (!pending.empty()) {
        const uint32_t id = pending.back();
        pending.pop_back();
        const auto found = graph.nodes.find(id);
        if (found == graph.nodes.end()) continue;
        for (const uint32_t output : found->second.outputs) {
            graph.inputs[output].push_back(id);
            if (graph.fed.insert(output).second) pending.push_back(output);
        }
    }
    // Inputs are mixed in id order, whatever order the walk found them in.
    std::erase_if(graph.inputs, [](const auto& entry) { return entry.second.empty(); });
    for (auto& entry : graph.inputs) std::sort(entry.second.begin(), entry.second.end());
}

bool buffer_in_use(const AudioGraph& graph, uint32_t buffer_id) {
    return std::any_of(graph.nodes.begin(), graph.nodes.end(), [buffer_id](const auto& entry) {
        return entry.second.kind == NodeKind::buf && entry.second.buffer_id == buffer_id;
    });
}

void collect(AudioGraph& graph, double now) {
    std::unordered_set<uint32_t> named_as_output;
    for (const auto& [id, node] : graph.nodes) named_as_output.insert(node.outputs.begin(), node.outputs.end());
    for (auto entry = graph.nodes.begin(); entry != graph.nodes.end();) {
        if (is_node_collectable(entry->first, entry->second, now, named_as_output.contains(entry->first))) {
            graph.started_sources.erase(entry->first);
            graph.ringing_filters.erase(entry->first);
            entry = graph.nodes.erase(entry);
        } else {
            ++entry;
        }
    }
    for (auto& [id, node] : graph.nodes) {
        for (size_t i = 0; i < node.param_count; ++i) trim_automation_events(node.params[i], now);
    }
    for (auto released = graph.released_buffers.begin(); released != graph.released_buffers.end();) {
        if (buffer_in_use(graph, *released)) {
            ++released;
        } else {
            graph.buffers.erase(*released);
            released = graph.released_buffers.erase(released);
        }
    }
}

// Only started sources end; once an end is noticed the source feeds nothing
// any more, so it leaves the started list (it stays in the graph until it
// is collected).
void notify_ended(AudioGraph& graph) {
    std::vector<uint32_t> newly_ended;
    for (auto entry = graph.started_sources.begin(); entry != graph.started_sources.end();) {
        AudioNode& node = *entry->second;
        if (!node.ended) {
            ++entry;
            continue;
        }
        if (!node.notified) {
            node.notified = true;
            newly_ended.push_back(entry->first);
        }
        entry = graph.started_sources.erase(entry);
    }
    if (newly_ended.empty()) return;
    std::lock_guard lock(graph.shared->ended_mutex);
    graph.shared->ended.insert(graph.shared->ended.end(), newly_ended.begin(), newly_ended.end());
}

}  // namespace

namespace {

// Takes a render cache slot for the node, zeroed: a node reached again while
// its own inputs render (a cycle) gives silence. False when the node is
// already cached or the cache is full.
bool enter_node(AudioGraph& graph, uint32_t id) {
    if (graph.render_cache.contains(id)) return false;
    if (graph.render_cache.size() > render_cache_limit) return false;
    const size_t slot = graph.render_cache.size();
    graph.render_cache.emplace(id, slot);
    graph.cache_outputs[slot].fill(0);
    graph.cache_inputs[slot].fill(0);
    graph.render_stack.push_back({id, slot, 0, false});
    return true;
}

void compute_output(AudioGraph& graph, uint32_t id, size_t slot, double now) {
    const auto found = graph.nodes.find(id);
    if (found == graph.nodes.end()) return;
    AudioNode& node = found->second;
    // A filter that was not rendered in the quantum before has rung out.
    if (node.continues_at != graph.frames_rendered) node.filter_state = {};
    node.continues_at = graph.frames_rendered + quantum_frames;
    const Quantum& input = graph.cache_inputs[slot];
    Quantum& output = graph.cache_outputs[slot];
    const QuantumClock clock{now, graph.sample_rate};
    switch (node.kind) {
        case NodeKind::osc: render_oscillator(node, clock, output); break;
        case NodeKind::buf: render_buffer_source(node, graph.buffers, clock, output); break;
        case NodeKind::biquad:
            render_biquad(node, input, clock, output);
            if (still_rings(node)) {
                graph.ringing_filters.insert(id);
            } else {
                graph.ringing_filters.erase(id);
            }
            break;
        case NodeKind::spanner: render_stereo_panner(node, input, clock, output); break;
        case NodeKind::panner: render_panner(node, graph.listener, input, clock, output); break;
        default: render_gain(node, input, clock, output); break;
    }
}

}  // namespace

// Depth first over the inputs with a stack of its own rather than the
// thread's, so that a deep chain cannot exhaust the audio thread's stack.
void render_node(AudioGraph& graph, uint32_t id, double now) {
    graph.render_stack.clear();
    if (!enter_node(graph, id)) return;
    while (!graph.render_stack.empty()) {
        const size_t depth = graph.render_stack.size() - 1;
        const RenderStep step = graph.render_stack[depth];
        const auto feeding = graph.inputs.find(step.id);
        const size_t input_count = feeding == graph.inputs.end() ? 0 : feeding->second.size();
        if (step.next_input < input_count) {
            const uint32_t source = feeding->second[step.next_input];
            if (!step.source_entered) {
                graph.render_stack[depth].source_entered = true;
                if (graph.fed.contains(source) && enter_node(graph, source)) continue;
            }
            // The source is rendered (or refused, or not fed): add what it has.
            graph.render_stack[depth].source_entered = false;
            graph.render_stack[depth].next_input += 1;
            const auto cached = graph.render_cache.find(source);
            if (cached == graph.render_cache.end()) continue;
            const Quantum& frames = graph.cache_outputs[cached->second];
            Quantum& input = graph.cache_inputs[step.slot];
            for (size_t i = 0; i < input.size(); ++i) input[i] += frames[i];
            continue;
        }
        graph.render_stack.pop_back();
        compute_output(graph, step.id, step.slot, now);
    }
}

void render_quantum(AudioGraph& graph, std::span<float, quantum_frames * 2> out) {
    const double now = graph.now();
    find_fed_nodes(graph, now);
    graph.render_cache.clear();
    render_node(graph, 0, now);

    const Quantum& destination = graph.cache_outputs[graph.render_cache.at(0)];
    for (size_t i = 0; i < out.size(); ++i) {
        const float sample = destination[i];
        // NaN never reaches the device: it plays as silence.
        if (std::isnan(sample)) {
            out[i] = 0;
            continue;
        }
        graph.peak = std::max(graph.peak, std::abs(sample));
        out[i] = std::clamp(sample, -1.0f, 1.0f);
    }

    if (graph.debug && now - graph.last_debug_time > debug_interval) {
        std::fprintf(stderr, "звук: %.1f с, пик %.3f, узлов %zu, буферов %zu\n", now,
                     static_cast<double>(graph.peak), graph.nodes.size(), graph.buffers.size());
        graph.peak = 0;
        graph.last_debug_time = now;
    }

    graph.frames_rendered += quantum_frames;
    graph.shared->frames_rendered.store(graph.frames_rendered, std::memory_order_release);
    notify_ended(graph);

    if (now - graph.last_collection_time > collection_interval) {
        graph.last_collection_time = now;
        collect(graph, now);
    }
}

bool is_node_collectable(uint32_t id, const AudioNode& node, double now, bool fed) {
    if (id == 0) return false;
    if (node.ended && node.ended_time < now - 0.5) return true;
    // A node the script still holds may be fed again at any time (a master
    // bus after a silent pause), so it stays.
    if (!node.released) return false;
    // Nothing can connect to a node the script let go of: once nothing feeds
    // it and it is not a source still to play, it is silent for good.
    const bool source_to_play = is_source_kind(node.kind) && node.started && !node.ended;
    return !fed && !source_to_play;
}

}  // namespace qz
