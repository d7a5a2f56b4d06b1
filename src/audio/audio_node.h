#pragma once
// One node of the audio graph: its kind, the source state (start, stop,
// ended), its outputs, its parameters (fixed per kind at creation) and the
// state that rendering keeps across quanta.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "audio/param_automation.h"

namespace qz {

enum class NodeKind : uint8_t { destination, osc, gain, biquad, buf, spanner, panner };

enum class Waveform : uint8_t { sine = 0, square = 1, sawtooth = 2, triangle = 3 };

enum class FilterType : uint8_t {
    lowpass = 0, highpass = 1, bandpass = 2, notch = 3, peaking = 4, lowshelf = 5, highshelf = 6
};

// Parameter slots per kind, in the order of the kind's parameter table.
namespace param_slot {
inline constexpr size_t frequency = 0, detune = 1;           // osc
inline constexpr size_t gain = 0;                             // gain
inline constexpr size_t filter_frequency = 0, q = 1, filter_gain = 2;  // biquad
inline constexpr size_t playback_rate = 0;                    // buf
inline constexpr size_t pan = 0;                              // spanner
inline constexpr size_t px = 0, py = 1, pz = 2;               // panner
}  // namespace param_slot

inline constexpr size_t max_node_params = 3;

struct AudioNode {
    bool started = false;
    double start_time = 0;
    bool stopped = false;
    double stop_time = 0;
    bool ended = false;
    double ended_time = 0;
    std::vector<uint32_t> outputs;  // connection order, no repeats
    NodeKind kind = NodeKind::gain;
    uint8_t mode = 0;  // waveform, filter type or loop flag

    // Kind data.
    double phase = 0;          // osc
    uint32_t buffer_id = 0;    // buf
    double position = -1;      // buf, in buffer frames; negative: place at the offset
    float ref_distance = 1;    // panner
    float max_distance = 10000;
    float rolloff_factor = 1;
    std::array<float, 4> filter_state{};  // biquad: s1, s2 left, then right

    std::array<AudioParam, max_node_params> params{};
    uint8_t param_count = 0;

    double offset = 0;   // buf start offset, seconds
    double created = 0;  // audio time of creation
    bool had_input = false;
    bool notified = false;
    bool released = false;  // the script no longer holds the node
    uint64_t continues_at = 0;  // frames rendered when a quantum follows the last one rendered

    // The parameter of that name for this kind, or null.
    AudioParam* param(std::string_view name);
};

// The kind named in a creation command; unknown names make a gain.
NodeKind node_kind_from_name(std::string_view name);

// A node of the kind with its parameters at their defaults.
AudioNode make_audio_node(NodeKind kind, double now);

bool is_source_kind(NodeKind kind);

}  // namespace qz
