// The 64-voice automation graph, rendered offline at 48 kHz in stereo for
// 60 s, all of its automation scheduled up front as an OfflineAudioContext
// would have it: oscillator i (sine and square alternating, frequency
// 110 · 2^((i mod 24) / 12)) through a lowpass biquad (Q 1) whose cutoff
// gets a linear ramp every 5 s, a gain with a setTargetAtTime attack and
// release every 2 s from staggered onsets (silent at first, no set
// between), and a stereo
// panner spread evenly from -1 to 1, into the destination. Prints the
// real-time factor of each 10 s block and of the whole: a factor of N
// means one second of sound takes 1/N of a second of one core.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/offline_render.h"

namespace {

constexpr double sample_rate = 48000;
constexpr int voices = 64;
constexpr int seconds = 60;
constexpr int block_seconds = 10;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string voice_commands(int voice) {
    const int base = 10 + voice * 4;
    const std::string osc = std::to_string(base), filter = std::to_string(base + 1),
                      gain = std::to_string(base + 2), pan = std::to_string(base + 3);
    std::string batch;
    const auto add = [&batch](const std::string& command) {
        if (!batch.empty()) batch += ',';
        batch += command;
    };
    const auto param = [&](const std::string& id, const char* name, const char* op, double value, double time,
                           double time_constant) {
        add("[\"p\"," + id + ",\"" + name + "\",\"" + op + "\"," + number(value) + "," + number(time) + "," +
            number(time_constant) + "]");
    };
    add("[\"n\"," + osc + ",\"osc\",{}]");
    add("[\"o\"," + osc + ",\"type\",\"" + (voice % 2 == 0 ? "sine" : "square") + "\"]");
    param(osc, "frequency", "now", 110 * std::pow(2.0, (voice % 24) / 12.0), 0, 0);
    add("[\"n\"," + filter + ",\"biquad\",{}]");
    param(filter, "Q", "now", 1, 0, 0);
    param(filter, "frequency", "now", 800, 0, 0);
    // The cutoff sweeps up and down, one linear ramp every 5 s.
    for (int ramp = 1; ramp * 5 <= seconds; ++ramp) {
        param(filter, "frequency", "lin", (ramp + voice) % 2 == 0 ? 600 : 4000, ramp * 5, 0);
    }
    add("[\"n\"," + gain + ",\"gain\",{}]");
    param(gain, "gain", "now", 0, 0, 0);
    // Attack and release by targets alone, every 2 s from the voice's onset.
    const double onset = (voice % 16) * 0.125;
    for (double at = onset; at < seconds; at += 2) {
        param(gain, "gain", "tgt", 0.008, at, 0.05);
        param(gain, "gain", "tgt", 0, at + 1, 0.25);
    }
    add("[\"n\"," + pan + ",\"spanner\",{}]");
    param(pan, "pan", "now", -1 + 2.0 * voice / (voices - 1), 0, 0);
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

    std::printf("audio graph: %d voices (oscillator, biquad with linear ramps, gain with target envelopes, stereo "
                "panner), %d s at %.0f Hz, stereo\n",
                voices, seconds, sample_rate);
    const auto quanta = static_cast<size_t>(block_seconds * sample_rate / qz::quantum_frames);
    double total = 0;
    float peak = 0;
    for (int block = 0; block < seconds / block_seconds; ++block) {
        const auto begin = std::chrono::steady_clock::now();
        const std::vector<float> samples = renderer.render(quanta);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        total += elapsed;
        for (float s : samples) peak = std::max(peak, std::abs(s));
        std::printf("  %2d-%2d s: real-time factor %.2f\n", block * block_seconds, (block + 1) * block_seconds,
                    block_seconds / elapsed);
    }
    std::printf("whole %d s: real-time factor %.2f (peak %.3f)\n", seconds, seconds / total,
                static_cast<double>(peak));
    return 0;
}
