// Real-time factors of two 64-voice audio graphs rendered offline at 48 kHz
// in stereo, each voice an oscillator through a lowpass biquad, a gain and a
// stereo panner into the destination, all automation scheduled up front as
// an OfflineAudioContext would have it. A factor of N means one second of
// sound takes 1/N of a second of one core.
//
// Notes, 20 s: four waveforms; every second the cutoff is set and swept up
// exponentially and the gain rises linearly, then falls by a target.
//
// Automation, 60 s (node bench/audio_voices_chromium.js
// renders it in Chromium): oscillator i sine and square alternating at
// 110 · 2^((i mod 24) / 12) Hz; the biquad (Q 1) gets a linear cutoff ramp
// every 5 s; the gain (silent at first) gets a setTargetAtTime attack and
// release every 2 s from staggered onsets, with no set between; the panners
// spread evenly from -1 to 1. Its factor is printed per 10 s block too: it
// must not fall as the automation history grows.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "audio/offline_render.h"

namespace {

constexpr double sample_rate = 48000;
constexpr int voices = 64;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// One voice's commands: its four nodes (ids from 10 + 4 · voice), connected
// and started.
class VoiceCommands {
public:
    explicit VoiceCommands(int voice)
        : osc(std::to_string(10 + voice * 4)),
          filter(std::to_string(11 + voice * 4)),
          gain(std::to_string(12 + voice * 4)),
          pan(std::to_string(13 + voice * 4)) {
        add("[\"n\"," + osc + ",\"osc\",{}]");
        add("[\"n\"," + filter + ",\"biquad\",{}]");
        add("[\"n\"," + gain + ",\"gain\",{}]");
        add("[\"n\"," + pan + ",\"spanner\",{}]");
    }

    void add(const std::string& command) {
        if (!batch_.empty()) batch_ += ',';
        batch_ += command;
    }
    void wave(const char* type) { add("[\"o\"," + osc + ",\"type\",\"" + type + "\"]"); }
    void param(const std::string& id, const char* name, const char* op, double value, double time,
               double time_constant = 0) {
        add("[\"p\"," + id + ",\"" + name + "\",\"" + op + "\"," + number(value) + "," + number(time) + "," +
            number(time_constant) + "]");
    }
    std::string connected_and_started() {
        add("[\"c\"," + osc + "," + filter + "]");
        add("[\"c\"," + filter + "," + gain + "]");
        add("[\"c\"," + gain + "," + pan + "]");
        add("[\"c\"," + pan + ",0]");
        add("[\"st\"," + osc + ",0,0]");
        return batch_;
    }

    const std::string osc, filter, gain, pan;

private:
    std::string batch_;
};

std::string note_voice(int voice, double seconds) {
    VoiceCommands v(voice);
    const char* waves[] = {"sawtooth", "square", "triangle", "sine"};
    v.wave(waves[voice % 4]);
    v.param(v.osc, "frequency", "now", 110 + voice * 7, 0);
    v.param(v.filter, "Q", "now", 4, 0);
    v.param(v.pan, "pan", "now", (voice % 9) / 4.0 - 1, 0);
    for (int note = 0; note < static_cast<int>(seconds); ++note) {
        v.param(v.filter, "frequency", "set", 300, note);
        v.param(v.filter, "frequency", "exp", 4000, note + 0.9);
        v.param(v.gain, "gain", "set", 0, note);
        v.param(v.gain, "gain", "lin", 0.02, note + 0.01);
        v.param(v.gain, "gain", "tgt", 0, note + 0.01, 0.2);
    }
    return v.connected_and_started();
}

std::string automation_voice(int voice, double seconds) {
    VoiceCommands v(voice);
    v.wave(voice % 2 == 0 ? "sine" : "square");
    v.param(v.osc, "frequency", "now", 110 * std::pow(2.0, (voice % 24) / 12.0), 0);
    v.param(v.filter, "Q", "now", 1, 0);
    v.param(v.filter, "frequency", "now", 800, 0);
    for (int ramp = 1; ramp * 5 <= seconds; ++ramp) {
        v.param(v.filter, "frequency", "lin", (ramp + voice) % 2 == 0 ? 600 : 4000, ramp * 5);
    }
    v.param(v.gain, "gain", "now", 0, 0);
    for (double at = (voice % 16) * 0.125; at < seconds; at += 2) {
        v.param(v.gain, "gain", "tgt", 0.008, at, 0.05);
        v.param(v.gain, "gain", "tgt", 0, at + 1, 0.25);
    }
    v.param(v.pan, "pan", "now", -1 + 2.0 * voice / (voices - 1), 0);
    return v.connected_and_started();
}

// Renders the graph in blocks; prints each block's factor when there are
// several, then the whole's.
void render_graph(const char* name, const std::function<std::string(int, double)>& voice, double seconds,
                  double block_seconds) {
    qz::OfflineRenderer renderer(sample_rate);
    std::string batch = "[";
    for (int i = 0; i < voices; ++i) {
        if (i > 0) batch += ',';
        batch += voice(i, seconds);
    }
    renderer.apply(batch + "]");
    std::printf("%s: %d voices, %.0f s at %.0f Hz, stereo\n", name, voices, seconds, sample_rate);
    const auto quanta = static_cast<size_t>(block_seconds * sample_rate / qz::quantum_frames);
    const int blocks = static_cast<int>(seconds / block_seconds);
    double total = 0;
    float peak = 0;
    for (int block = 0; block < blocks; ++block) {
        const auto begin = std::chrono::steady_clock::now();
        const std::vector<float> samples = renderer.render(quanta);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        total += elapsed;
        for (float s : samples) peak = std::max(peak, std::abs(s));
        if (blocks > 1) {
            std::printf("  %2.0f-%2.0f s: real-time factor %.2f\n", block * block_seconds,
                        (block + 1) * block_seconds, block_seconds / elapsed);
        }
    }
    std::printf("  whole: real-time factor %.2f (peak %.3f)\n", seconds / total, static_cast<double>(peak));
}

}  // namespace

int main() {
    render_graph("notes (oscillator, automated biquad, gain envelope, stereo panner)", note_voice, 20, 20);
    render_graph("automation (biquad with linear ramps, gain with target envelopes)", automation_voice, 60, 10);
    return 0;
}
