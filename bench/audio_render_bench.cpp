// Real-time factor of the audio graph: 64 voices, each an oscillator through
// a biquad whose cutoff is automated, a gain envelope and a stereo panner,
// rendered offline at 48 kHz. A factor of N means one second of sound takes
// 1/N of a second of one core.

#include <chrono>
#include <cstdio>
#include <string>

#include "audio/offline_render.h"

namespace {

constexpr double sample_rate = 48000;
constexpr int voices = 64;
constexpr double seconds = 20;

std::string voice_commands(int voice) {
    const int base = 10 + voice * 4;
    const std::string osc = std::to_string(base), filter = std::to_string(base + 1),
                      gain = std::to_string(base + 2), pan = std::to_string(base + 3);
    const char* waves[] = {"sawtooth", "square", "triangle", "sine"};
    std::string batch;
    const auto add = [&batch](const std::string& command) {
        if (!batch.empty()) batch += ',';
        batch += command;
    };
    add("[\"n\"," + osc + ",\"osc\",{}]");
    add("[\"o\"," + osc + ",\"type\",\"" + waves[voice % 4] + "\"]");
    add("[\"p\"," + osc + ",\"frequency\",\"now\"," + std::to_string(110 + voice * 7) + ",0,0]");
    add("[\"n\"," + filter + ",\"biquad\",{}]");
    add("[\"p\"," + filter + ",\"Q\",\"now\",4,0,0]");
    add("[\"n\"," + gain + ",\"gain\",{}]");
    add("[\"n\"," + pan + ",\"spanner\",{}]");
    add("[\"p\"," + pan + ",\"pan\",\"now\"," + std::to_string((voice % 9) / 4.0 - 1) + ",0,0]");
    // A new note every second: cutoff sweep and an attack-decay envelope.
    for (int note = 0; note < static_cast<int>(seconds); ++note) {
        const std::string t = std::to_string(note), t_attack = std::to_string(note + 0.01),
                          t_end = std::to_string(note + 0.9);
        add("[\"p\"," + filter + ",\"frequency\",\"set\",300," + t + ",0]");
        add("[\"p\"," + filter + ",\"frequency\",\"exp\",4000," + t_end + ",0]");
        add("[\"p\"," + gain + ",\"gain\",\"set\",0," + t + ",0]");
        add("[\"p\"," + gain + ",\"gain\",\"lin\",0.02," + t_attack + ",0]");
        add("[\"p\"," + gain + ",\"gain\",\"tgt\",0," + t_attack + ",0.2]");
    }
    add("[\"c\"," + osc + "," + filter + "]");
    add("[\"c\"," + filter + "," + gain + "]");
    add("[\"c\"," + gain + "," + pan + "]");
    add("[\"c\"," + pan + ",0]");
    add("[\"st\"," + osc + ",0,0]");
    return batch;
}

}  // namespace

int main() {
    qz::OfflineRenderer renderer(sample_rate);
    std::string batch = "[";
    for (int voice = 0; voice < voices; ++voice) {
        if (voice > 0) batch += ',';
        batch += voice_commands(voice);
    }
    batch += "]";
    renderer.apply(batch);

    const auto quanta = static_cast<size_t>(seconds * sample_rate / qz::quantum_frames);
    const auto begin = std::chrono::steady_clock::now();
    const std::vector<float> samples = renderer.render(quanta);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    std::printf("audio graph: %d voices (oscillator, automated biquad, gain envelope, stereo panner) at %.0f Hz\n",
                voices, sample_rate);
    std::printf("rendered %.0f s in %.3f s: real-time factor %.1f (peak %.3f)\n", seconds, elapsed,
                seconds / elapsed, static_cast<double>(peak));
    return 0;
}
