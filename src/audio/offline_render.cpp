/*
 * Wraps an AudioGraph so tests can apply command batches, register buffers and render quanta into
 * one contiguous sample vector.
 */
#include "audio/offline_render.h"

#include "audio/audio_commands.h"
#include "audio/graph_render.h"

namespace qz {

OfflineRenderer::OfflineRenderer(double sample_rate) : graph_(sample_rate) {}

void OfflineRenderer::apply(std::string_view batch) { apply_audio_commands(graph_, batch); }

void OfflineRenderer::register_buffer(SampleBuffer buffer) { graph_.store_buffer(std::move(buffer)); }

std::vector<float> OfflineRenderer::render(size_t quanta) {
    // Zero-filled, so each quantum's window starts silent.
    std::vector<float> samples(quanta * quantum_frames * 2, 0.0f);
    for (size_t q = 0; q < quanta; ++q) {
        // Quantum q writes the 256 floats from offset q · 256, e.g. three quanta fill 768 floats.
        render_quantum(graph_, std::span<float, quantum_frames * 2>(samples.data() + q * quantum_frames * 2,
                                                                    quantum_frames * 2));
    }
    return samples;
}

}  // namespace qz
