/*
 * Sets up the audio thread's graph, with the destination at id 0, and hands ended ids to the main
 * thread by swapping the list out under its mutex.
 */
#include "audio/audio_graph.h"

namespace qz {

std::vector<uint32_t> AudioShared::take_ended() {
    std::lock_guard lock(ended_mutex);
    std::vector<uint32_t> taken;
    taken.swap(ended);
    return taken;
}

AudioGraph::AudioGraph(double rate, std::shared_ptr<AudioShared> shared_state, bool debug_flag)
    : sample_rate(rate),
      debug(debug_flag),
      shared(shared_state ? std::move(shared_state) : std::make_shared<AudioShared>()),
      cache_outputs(render_cache_limit + 1),
      cache_inputs(render_cache_limit + 1) {
    nodes.emplace(0, make_audio_node(NodeKind::destination, 0));
    render_cache.reserve(render_cache_limit + 1);
    render_stack.reserve(render_cache_limit + 1);
}

void AudioGraph::store_buffer(SampleBuffer buffer) {
    // A buffer sent again under a released id becomes live again, so collection no longer frees
    // it.
    released_buffers.erase(buffer.id);
    const uint32_t id = buffer.id;
    buffers.insert_or_assign(id, std::move(buffer));
}

}  // namespace qz
