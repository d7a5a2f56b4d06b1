#pragma once
// Renders the audio graph without a device: command batches and buffer
// registrations go in, interleaved stereo samples come out, exactly as the
// output callback would produce them. Used by tests and benchmarks.

#include <span>
#include <string_view>
#include <vector>

#include "audio/audio_graph.h"

namespace qz {

class OfflineRenderer {
public:
    explicit OfflineRenderer(double sample_rate);

    void apply(std::string_view batch);
    void register_buffer(SampleBuffer buffer);
    // Renders whole quanta; answers 2 × 128 × quanta samples.
    std::vector<float> render(size_t quanta);
    std::vector<uint32_t> take_ended() { return graph_.shared->take_ended(); }
    AudioGraph& graph() { return graph_; }

private:
    AudioGraph graph_;
};

}  // namespace qz
