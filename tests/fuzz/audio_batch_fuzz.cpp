// An audio command batch, as QZN.audio receives it, applied to a new graph
// that then renders a few quanta.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "audio/audio_commands.h"
#include "audio/audio_graph.h"
#include "audio/graph_render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::AudioGraph graph(48000.0);
    qz::apply_audio_commands(graph, std::string_view(reinterpret_cast<const char*>(data), size));
    for (int quantum = 0; quantum < 4; ++quantum) {
        std::array<float, qz::quantum_frames * 2> out{};
        qz::render_quantum(graph, out);
    }
    return 0;
}
