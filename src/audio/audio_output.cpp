/*
 * Renders the graph for the device callback one 128-frame quantum at a time, applying queued
 * commands and buffers before each quantum and copying its frames out, carrying unused frames into
 * the next callback.
 */
#include "audio/audio_output.h"

#include "audio/audio_commands.h"
#include "audio/graph_render.h"

namespace qz {

AudioOutput::AudioOutput(AudioGraph audio_graph, std::shared_ptr<AudioChannel> channel, int channels)
    : graph(std::move(audio_graph)), receiver(std::move(channel)), device_channels(channels < 1 ? 1 : channels) {}

AudioOutput::~AudioOutput() {
    if (receiver) receiver->close();
}

namespace {

// Applies every message waiting in the channel, in arrival order.
void apply_waiting_messages(AudioOutput& output) {
    output.drained.clear();
    output.receiver->receive_all(output.drained);
    for (AudioMessage& message : output.drained) {
        if (auto* text = std::get_if<std::string>(&message)) {
            apply_audio_commands(output.graph, *text);
        } else {
            output.graph.store_buffer(std::move(std::get<SampleBuffer>(message)));
        }
    }
    // Cleared again after use so applied messages are not held until the next quantum.
    output.drained.clear();
}

}  // namespace

void audio_output_callback(AudioOutput& output, std::span<float> samples) {
    const auto channels = static_cast<size_t>(output.device_channels);
    const size_t frames = samples.size() / channels;
    for (size_t frame = 0; frame < frames; ++frame) {
        // pending_next starts at 128, so the first frame renders a quantum; a 300-frame buffer
        // renders at frames 0, 128 and 256 and leaves 84 frames for the next callback.
        if (output.pending_next >= quantum_frames) {
            // Messages are taken before every quantum, not once per device
            // buffer, so a command waits at most one quantum.
            apply_waiting_messages(output);
            output.pending.fill(0);
            render_quantum(output.graph, output.pending);
            output.pending_next = 0;
        }
        const float left = output.pending[2 * output.pending_next];
        const float right = output.pending[2 * output.pending_next + 1];
        ++output.pending_next;
        float* out = samples.data() + frame * channels;
        out[0] = left;
        if (channels > 1) out[1] = right;
        for (size_t c = 2; c < channels; ++c) out[c] = 0;
    }
}

}  // namespace qz
