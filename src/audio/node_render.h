#pragma once
// The output of one node for one quantum, by kind. Sources ignore their
// input; processing nodes read it. `now` is the quantum's start time.

#include <array>
#include <map>

#include "audio/audio_graph.h"

namespace qz {

struct QuantumClock {
    double now;
    double sample_rate;
    double frame_time(size_t frame) const { return now + static_cast<double>(frame) / sample_rate; }
};

void render_oscillator(AudioNode& node, const QuantumClock& clock, Quantum& out);
void render_buffer_source(AudioNode& node, const std::map<uint32_t, SampleBuffer>& buffers,
                          const QuantumClock& clock, Quantum& out);
void render_gain(const AudioNode& node, const Quantum& in, const QuantumClock& clock, Quantum& out);
void render_biquad(AudioNode& node, const Quantum& in, const QuantumClock& clock, Quantum& out);
void render_stereo_panner(const AudioNode& node, const Quantum& in, const QuantumClock& clock,
                          Quantum& out);
void render_panner(const AudioNode& node, const std::array<float, 9>& listener, const Quantum& in,
                   const QuantumClock& clock, Quantum& out);

// Biquad coefficients of the cookbook, normalised by a0.
struct BiquadCoefficients {
    float b0, b1, b2, a1, a2;
};
BiquadCoefficients biquad_coefficients(FilterType type, float frequency, float q, float gain,
                                       double sample_rate);

}  // namespace qz
