#pragma once
// What the device callback owns: the graph, the receiving end of the
// command channel, the device's channel count and the frames of the last
// quantum not yet written. Quanta carry over between callbacks, so the
// device buffer need not be a multiple of 128 frames.

#include <memory>
#include <span>
#include <vector>

#include "audio/audio_channel.h"
#include "audio/audio_graph.h"

namespace qz {

struct AudioOutput {
    AudioOutput(AudioGraph audio_graph, std::shared_ptr<AudioChannel> channel, int channels);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    AudioGraph graph;
    std::shared_ptr<AudioChannel> receiver;
    int device_channels;
    Quantum pending{};
    size_t pending_next = quantum_frames;  // none pending
    std::vector<AudioMessage> drained;     // reused between callbacks
};

// Fills `samples` (interleaved by the device channel count): left to
// channel 0, right to channel 1, silence to the others; a one-channel device
// gets the left samples. The waiting messages are applied before each new
// quantum is rendered.
void audio_output_callback(AudioOutput& output, std::span<float> samples);

}  // namespace qz
