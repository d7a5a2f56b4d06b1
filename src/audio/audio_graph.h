#pragma once
// The audio thread's node graph and what it shares with the main thread:
// the rendered-frame counter and the list of ended sources.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "audio/audio_node.h"
#include "audio/sample_buffer.h"

namespace qz {

inline constexpr size_t quantum_frames = 128;

// 128 stereo frames, interleaved left and right.
using Quantum = std::array<float, quantum_frames * 2>;

// Shared between the main thread and the audio thread.
struct AudioShared {
    std::atomic<uint64_t> frames_rendered{0};
    std::mutex ended_mutex;
    std::vector<uint32_t> ended;  // ids in the order their end was noticed

    std::vector<uint32_t> take_ended();
};

// One node on the render walk: its cache slot and the next input to pull.
struct RenderStep {
    uint32_t id;
    size_t slot;
    size_t next_input;
    bool source_entered;
};

struct AudioGraph {
    explicit AudioGraph(double rate, std::shared_ptr<AudioShared> shared_state = nullptr,
                        bool debug_flag = false);

    std::map<uint32_t, AudioNode> nodes;  // id 0 is the destination
    std::map<uint32_t, SampleBuffer> buffers;
    std::set<uint32_t> released_buffers;  // dropped by the script, freed once unused
    // Oscillators and buffer sources started and not ended, pointing into
    // `nodes` (whose entries never move); an entry goes before its node does.
    std::map<uint32_t, AudioNode*> started_sources;
    std::set<uint32_t> ringing_filters;   // biquads whose state has not died away
    std::array<float, 9> listener{0, 0, 0, 0, 0, -1, 0, 1, 0};
    double sample_rate;
    uint64_t frames_rendered = 0;
    float peak = 0;
    double last_debug_time = 0;
    double last_collection_time = 0;
    bool debug = false;
    std::shared_ptr<AudioShared> shared;

    // Per-quantum working state: who feeds whom among the nodes that a
    // playing source feeds, and the render cache, a map
    // from node id to a slot of fixed storage (never reallocated, so that the
    // recursion may hold references into it).
    std::unordered_map<uint32_t, std::vector<uint32_t>> inputs;
    std::unordered_set<uint32_t> fed;  // downstream of a source that plays
    std::vector<uint32_t> fed_pending;
    std::unordered_map<uint32_t, size_t> render_cache;
    std::vector<Quantum> cache_outputs;
    std::vector<Quantum> cache_inputs;
    std::vector<RenderStep> render_stack;

    double now() const { return static_cast<double>(frames_rendered) / sample_rate; }
    void store_buffer(SampleBuffer buffer);
};

// Render cache capacity: a new node is refused once it holds more than this.
inline constexpr size_t render_cache_limit = 2048;

}  // namespace qz
