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

void build_inputs(AudioGraph& graph) {
    for (auto& entry : graph.inputs) entry.second.clear();
    for (const auto& [id, node] : graph.nodes) {
        for (const uint32_t output : node.outputs) graph.inputs[output].push_back(id);
    }
    std::erase_if(graph.inputs, [](const auto& entry) { return entry.second.empty(); });
}

// Nodes whose outputs reach the destination, found by walking the inputs
// back from it.
std::unordered_set<uint32_t> nodes_leading_to_destination(const AudioGraph& graph) {
    std::unordered_set<uint32_t> reached{0};
    std::vector<uint32_t> pending{0};
    while (!pending.empty()) {
        const uint32_t id = pending.back();
        pending.pop_back();
        const auto found = graph.inputs.find(id);
        if (found == graph.inputs.end()) continue;
        for (const uint32_t input : found->second) {
            if (reached.insert(input).second) pending.push_back(input);
        }
    }
    return reached;
}

bool buffer_in_use(const AudioGraph& graph, uint32_t buffer_id) {
    return std::any_of(graph.nodes.begin(), graph.nodes.end(), [buffer_id](const auto& entry) {
        return entry.second.kind == NodeKind::buf && entry.second.buffer_id == buffer_id;
    });
}

void collect(AudioGraph& graph, double now) {
    const std::unordered_set<uint32_t> audible = nodes_leading_to_destination(graph);
    std::erase_if(graph.nodes, [&](const auto& entry) {
        const auto& [id, node] = entry;
        return is_node_collectable(id, node, now, graph.inputs.contains(id), audible.contains(id));
    });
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

void notify_ended(AudioGraph& graph) {
    std::vector<uint32_t> newly_ended;
    for (auto& [id, node] : graph.nodes) {
        if (node.ended && !node.notified) {
            node.notified = true;
            newly_ended.push_back(id);
        }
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
    const Quantum& input = graph.cache_inputs[slot];
    Quantum& output = graph.cache_outputs[slot];
    const QuantumClock clock{now, graph.sample_rate};
    switch (node.kind) {
        case NodeKind::osc: render_oscillator(node, clock, output); break;
        case NodeKind::buf: render_buffer_source(node, graph.buffers, clock, output); break;
        case NodeKind::biquad: render_biquad(node, input, clock, output); break;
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
                if (enter_node(graph, source)) continue;
            }
            // The source is rendered (or refused): add what it has.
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
    build_inputs(graph);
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

bool is_node_collectable(uint32_t id, const AudioNode& node, double now, bool fed, bool audible) {
    if (id == 0) return false;
    if (node.ended && node.ended_time < now - 0.5) return true;
    const bool processing = node.kind == NodeKind::gain || node.kind == NodeKind::biquad ||
                            node.kind == NodeKind::spanner || node.kind == NodeKind::panner;
    // A processing node that still reaches the destination may be fed again
    // (a master bus whose sources ended) as long as the script holds it.
    if (!node.started && processing && node.had_input && !fed && node.created < now - 1.0 &&
        (!audible || node.released)) {
        return true;
    }
    if (node.outputs.empty() && !fed && node.created < now - 30.0) return true;
    return false;
}

}  // namespace qz
