#pragma once
// Renders the audio graph one quantum of 128 stereo frames at a time: pulls
// the destination, which pulls its inputs; then advances the clock, reports
// ended sources and, twice a second, collects nodes that can no longer be
// heard and trims old automation events.

#include <cstdint>
#include <span>

#include "audio/audio_graph.h"

namespace qz {

// Renders into 128 zeroed interleaved stereo frames.
void render_quantum(AudioGraph& graph, std::span<float, quantum_frames * 2> out);

// Renders one node (and, first, its inputs) into the render cache.
void render_node(AudioGraph& graph, uint32_t id, double now);

// Whether a node may be removed at this quantum's start: an ended source
// half a second after its end, and a node that the script no longer holds
// once nothing feeds it. `fed` tells whether any node names it as an output.
bool is_node_collectable(uint32_t id, const AudioNode& node, double now, bool fed);

}  // namespace qz
