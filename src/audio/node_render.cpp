/*
 * Computes one quantum of stereo output for each node kind. Oscillators and buffer sources
 * generate samples and carry their phase or read position in the node from quantum to quantum.
 * Gain, biquad, stereo panner and panner transform an input quantum. Per-frame parameters
 * (frequency, playback rate, gain) go through FrameParam; the others are read once at the quantum
 * start. Sources write only their active frames and mark themselves ended once their stop time has
 * passed. The biquad keeps its filter memory in node.filter_state between quanta.
 */
#include "audio/node_render.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace qz {
namespace {

constexpr float sqrt2 = 1.4142135f;

// The start is inclusive and the stop exclusive: with stop_time equal to frame 10's time, frames 0
// to 9 are active.
bool is_active(const AudioNode& node, double t) {
    return node.started && node.start_time <= t && (!node.stopped || t < node.stop_time);
}

// Only the first call records a time, so a later stop check cannot move ended_time.
void mark_ended(AudioNode& node, double time) {
    if (node.ended) return;
    node.ended = true;
    node.ended_time = time;
}

void end_when_stopped(AudioNode& node, double now) {
    // Uses the quantum's start, so a stop inside this quantum is reported one quantum later, with
    // that quantum's start as ended_time.
    if (node.stopped && now >= node.stop_time) mark_ended(node, now);
}

// A parameter's values at the frames of a quantum.
class FrameParam {
public:
    // Fills all 128 values up front, which also moves the parameter's cursor forward to this
    // quantum.
    FrameParam(const AudioParam& param, const QuantumClock& clock) {
        param_values_at_frames(param, clock.now, clock.sample_rate, values_);
    }
    float at(size_t frame) const { return values_[frame]; }

private:
    std::array<float, quantum_frames> values_;
};

// Samples of a waveform at the given phases, both channels.
template <class Sample>
void write_waveform(std::span<const double> phases, size_t first, Quantum& out, Sample sample) {
    // i indexes output frames, so phases[0] lands at frame `first`.
    for (size_t i = first; i < first + phases.size(); ++i) {
        const float value = sample(phases[i - first]);
        out[2 * i] = value;
        out[2 * i + 1] = value;
    }
}

// Equal-power placement of a mono sample by a pan in -1..1.
struct PanGains {
    float left, right;
};
PanGains equal_power(float pan) {
    // Maps pan -1, 0 and 1 to angles 0, π/4 and π/2.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * std::numbers::pi_v<float> / 4;
    // The √2 factor makes a centred pan unity on both sides (cos π/4 · √2 = 1), while hard left
    // gives √2 on the left and 0 on the right.
    return {std::cos(angle) * sqrt2, std::sin(angle) * sqrt2};
}

}  // namespace

void render_oscillator(AudioNode& node, const QuantumClock& clock, Quantum& out) {
    const FrameParam frequency(node.params[param_slot::frequency], clock);
    // Detune is in cents: 1200 doubles the frequency and -1200 halves it.
    const double multiplier =
        std::pow(2.0, param_value_now(node.params[param_slot::detune], clock.now) / 1200.0);
    // The active frames are one run: from the start time to the stop time.
    size_t first = 0;
    size_t end = quantum_frames;
    // If both ends of the quantum are active, the whole quantum is taken as active. Otherwise the
    // run is found by scanning, and frames outside it are left untouched in out.
    if (!is_active(node, clock.now) || !is_active(node, clock.frame_time(quantum_frames - 1))) {
        while (first < quantum_frames && !is_active(node, clock.frame_time(first))) ++first;
        end = first;
        while (end < quantum_frames && is_active(node, clock.frame_time(end))) ++end;
    }

    // The phases first, then the waveform over them.
    std::array<double, quantum_frames> phases;
    double phase = node.phase;
    for (size_t i = first; i < end; ++i) {
        // Each frame advances the phase by cycles per sample, e.g. 440 Hz at 48000 Hz adds about
        // 0.00917.
        phase += frequency.at(i) * multiplier / clock.sample_rate;
        // Only a phase outside -1..1 has an integer part to remove.
        if (!(phase < 1 && phase > -1)) {
            // Keeps only the fraction: 1.02 becomes 0.02 and -1.3 becomes -0.3.
            phase -= std::trunc(phase);
            // An infinite frequency would leave the phase NaN for good.
            if (!std::isfinite(phase)) phase = 0;
        }
        phases[i - first] = phase;
    }
    // Saved so the next quantum continues the waveform without a jump.
    node.phase = phase;
    const std::span<const double> run(phases.data(), end - first);
    switch (static_cast<Waveform>(node.mode)) {
        case Waveform::square:
            write_waveform(run, first, out, [](double p) { return p < 0.5 ? 1.0f : -1.0f; });
            break;
        case Waveform::sawtooth:
            write_waveform(run, first, out, [](double p) { return static_cast<float>(2 * p - 1); });
            break;
        case Waveform::triangle:
            write_waveform(run, first, out, [](double p) { return static_cast<float>(1 - 4 * std::abs(p - 0.5)); });
            break;
        // Any mode other than square, sawtooth or triangle renders a sine.
        default:
            write_waveform(run, first, out,
                           [](double p) { return static_cast<float>(std::sin(2 * std::numbers::pi * p)); });
            break;
    }
    end_when_stopped(node, clock.now);
}

void render_buffer_source(AudioNode& node, const std::map<uint32_t, SampleBuffer>& buffers,
                          const QuantumClock& clock, Quantum& out) {
    const auto found = buffers.find(node.buffer_id);
    const SampleBuffer* buffer = found == buffers.end() ? nullptr : &found->second;
    // A missing buffer, or one whose first channel is empty, writes nothing, but the stop check
    // below still runs.
    if (buffer != nullptr && !buffer->channels.empty() && !buffer->channels[0]->empty()) {
        const std::vector<float>& first = *buffer->channels[0];
        const std::vector<float>* second =
            buffer->channels.size() > 1 ? buffer->channels[1].get() : nullptr;
        const size_t length = first.size();
        const double len = static_cast<double>(length);
        // Buffer samples consumed per output frame at rate 1, e.g. 44100 / 48000 = 0.91875.
        const double ratio = buffer->sample_rate / clock.sample_rate;
        const bool loop = node.mode != 0;
        const FrameParam rate(node.params[param_slot::playback_rate], clock);
        const auto sample_of = [](const std::vector<float>& channel, size_t index) {
            return index < channel.size() ? channel[index] : 0.0f;
        };
        for (size_t i = 0; i < quantum_frames; ++i) {
            const double t = clock.frame_time(i);
            if (!is_active(node, t)) continue;
            // A negative position means playback has not started yet. It begins at offset seconds
            // into the buffer, wrapped to its length: an offset of 1.5 s with 44100 samples at
            // 44100 Hz starts at 22050.
            if (node.position < 0) {
                node.position = std::fmod(buffer->sample_rate * node.offset, len);
                if (node.position < 0) node.position += len;
                if (!std::isfinite(node.position)) node.position = 0;
            }
            if (node.position >= len) {
                // Without looping, reaching the end marks the source ended at this frame's time,
                // and the remaining frames stay unwritten.
                if (!loop) {
                    mark_ended(node, t);
                    continue;
                }
                node.position = std::fmod(node.position, len);
                if (node.position < 0) node.position += len;
            }
            // Linear interpolation between samples: position 10.25 gives k = 10, f = 0.25, so the
            // result is 0.75 · s[10] + 0.25 · s[11].
            const auto k = static_cast<size_t>(node.position);
            const auto f = static_cast<float>(node.position - static_cast<double>(k));
            // At the last sample, a looping source interpolates toward sample 0; otherwise it
            // repeats sample k.
            const size_t next = k + 1 < length ? k + 1 : (loop ? 0 : k);
            const float left = first[next] * f + first[k] * (1 - f);
            // A second channel shorter than the first reads as zeros past its end. A mono buffer
            // copies left to right.
            const float right = second ? sample_of(*second, next) * f + sample_of(*second, k) * (1 - f) : left;
            out[2 * i] = left;
            out[2 * i + 1] = right;
            node.position += rate.at(i) * ratio;
            // A non-finite rate would stall the source; start over at the offset.
            if (!std::isfinite(node.position)) node.position = -1;
        }
    }
    end_when_stopped(node, clock.now);
}

void render_gain(const AudioNode& node, const Quantum& in, const QuantumClock& clock, Quantum& out) {
    // A gain node without parameters passes its input through unchanged.
    if (node.param_count == 0) {
        out = in;
        return;
    }
    const FrameParam gain(node.params[param_slot::gain], clock);
    for (size_t i = 0; i < quantum_frames; ++i) {
        const float g = gain.at(i);
        out[2 * i] = in[2 * i] * g;
        out[2 * i + 1] = in[2 * i + 1] * g;
    }
}

BiquadCoefficients biquad_coefficients(FilterType type, float frequency, float q, float gain,
                                       double sample_rate) {
    const auto rate = static_cast<float>(sample_rate);
    // Keeps the frequency between 10 Hz and just below Nyquist, e.g. at most 23520 Hz at 48000 Hz.
    const float f = std::clamp(frequency, 10.0f, std::max(10.0f, 0.49f * rate));
    q = std::max(q, 0.0001f);
    // For these two types q is read in decibels: 3 becomes 10^0.15 ≈ 1.41.
    if (type == FilterType::lowpass || type == FilterType::highpass) q = std::pow(10.0f, q / 20);
    // Shelf and peak amplitude from decibels: 6 dB gives a = 10^0.15 ≈ 1.41.
    const float a = std::pow(10.0f, gain / 40);
    const float w0 = 2 * std::numbers::pi_v<float> * f / rate;
    const float cos_w0 = std::cos(w0);
    const float alpha = std::sin(w0) / (2 * q);
    const float sqrt_a_alpha = 2 * std::sqrt(a) * alpha;
    // A type outside the switch keeps these identity coefficients and passes its input unchanged.
    float b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type) {
        case FilterType::lowpass:
            b0 = (1 - cos_w0) / 2, b1 = 1 - cos_w0, b2 = (1 - cos_w0) / 2;
            a0 = 1 + alpha, a1 = -2 * cos_w0, a2 = 1 - alpha;
            break;
        case FilterType::highpass:
            b0 = (1 + cos_w0) / 2, b1 = -(1 + cos_w0), b2 = (1 + cos_w0) / 2;
            a0 = 1 + alpha, a1 = -2 * cos_w0, a2 = 1 - alpha;
            break;
        case FilterType::bandpass:
            b0 = alpha, b1 = 0, b2 = -alpha;
            a0 = 1 + alpha, a1 = -2 * cos_w0, a2 = 1 - alpha;
            break;
        case FilterType::notch:
            b0 = 1, b1 = -2 * cos_w0, b2 = 1;
            a0 = 1 + alpha, a1 = -2 * cos_w0, a2 = 1 - alpha;
            break;
        case FilterType::peaking:
            b0 = 1 + alpha * a, b1 = -2 * cos_w0, b2 = 1 - alpha * a;
            a0 = 1 + alpha / a, a1 = -2 * cos_w0, a2 = 1 - alpha / a;
            break;
        case FilterType::lowshelf:
            b0 = a * ((a + 1) - (a - 1) * cos_w0 + sqrt_a_alpha);
            b1 = 2 * a * ((a - 1) - (a + 1) * cos_w0);
            b2 = a * ((a + 1) - (a - 1) * cos_w0 - sqrt_a_alpha);
            a0 = (a + 1) + (a - 1) * cos_w0 + sqrt_a_alpha;
            a1 = -2 * ((a - 1) + (a + 1) * cos_w0);
            a2 = (a + 1) + (a - 1) * cos_w0 - sqrt_a_alpha;
            break;
        case FilterType::highshelf:
            b0 = a * ((a + 1) + (a - 1) * cos_w0 + sqrt_a_alpha);
            b1 = -2 * a * ((a - 1) + (a + 1) * cos_w0);
            b2 = a * ((a + 1) + (a - 1) * cos_w0 - sqrt_a_alpha);
            a0 = (a + 1) - (a - 1) * cos_w0 + sqrt_a_alpha;
            a1 = 2 * ((a - 1) - (a + 1) * cos_w0);
            a2 = (a + 1) - (a - 1) * cos_w0 - sqrt_a_alpha;
            break;
    }
    // Dividing by a0 makes a0 equal to 1, so render_biquad never needs it.
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

void render_biquad(AudioNode& node, const Quantum& in, const QuantumClock& clock, Quantum& out) {
    // The coefficients are computed once per quantum from the values at its start, so automation
    // inside a quantum moves in steps of 128 frames.
    const BiquadCoefficients c = biquad_coefficients(
        static_cast<FilterType>(node.mode),
        param_value_now(node.params[param_slot::filter_frequency], clock.now),
        param_value_now(node.params[param_slot::q], clock.now),
        param_value_now(node.params[param_slot::filter_gain], clock.now), clock.sample_rate);
    // Both channels in one pass, so that their recurrences overlap.
    std::array<float, 4>& state = node.filter_state;
    float l1 = state[0], l2 = state[1], r1 = state[2], r2 = state[3];
    // Transposed direct form II: y = b0·x + s1, then s1 = b1·x − a1·y + s2 and s2 = b2·x − a2·y.
    for (size_t i = 0; i < quantum_frames; ++i) {
        const float xl = in[2 * i], xr = in[2 * i + 1];
        const float yl = c.b0 * xl + l1, yr = c.b0 * xr + r1;
        l1 = c.b1 * xl - c.a1 * yl + l2;
        r1 = c.b1 * xr - c.a1 * yr + r2;
        l2 = c.b2 * xl - c.a2 * yl;
        r2 = c.b2 * xr - c.a2 * yr;
        out[2 * i] = yl;
        out[2 * i + 1] = yr;
    }
    // Non-finite memory is zeroed so that a blow-up does not silence the filter for every later
    // quantum.
    if (!std::isfinite(l1) || !std::isfinite(l2)) l1 = l2 = 0;
    if (!std::isfinite(r1) || !std::isfinite(r2)) r1 = r2 = 0;
    state = {l1, l2, r1, r2};
}

void render_stereo_panner(const AudioNode& node, const Quantum& in, const QuantumClock& clock,
                          Quantum& out) {
    const PanGains gains = equal_power(param_value_now(node.params[param_slot::pan], clock.now));
    for (size_t i = 0; i < quantum_frames; ++i) {
        // The input is averaged to mono before being placed, so its original stereo image is lost.
        const float mono = (in[2 * i] + in[2 * i + 1]) / 2;
        out[2 * i] = mono * gains.left;
        out[2 * i + 1] = mono * gains.right;
    }
}

void render_panner(const AudioNode& node, const std::array<float, 9>& listener, const Quantum& in,
                   const QuantumClock& clock, Quantum& out) {
    // listener holds the position in 0–2, the forward vector in 3–5 and the up vector in 6–8.
    const float vx = param_value_now(node.params[param_slot::px], clock.now) - listener[0];
    const float vy = param_value_now(node.params[param_slot::py], clock.now) - listener[1];
    const float vz = param_value_now(node.params[param_slot::pz], clock.now) - listener[2];
    const float distance = std::sqrt(vx * vx + vy * vy + vz * vz);
    float pan = 0;
    if (distance > 0.0001f) {
        const float fx = listener[3], fy = listener[4], fz = listener[5];
        const float ux = listener[6], uy = listener[7], uz = listener[8];
        // Right is forward × up: with forward (0,0,-1) and up (0,1,0), right is (1,0,0).
        const float rx = fy * uz - fz * uy, ry = fz * ux - fx * uz, rz = fx * uy - fy * ux;
        const float right_length = std::sqrt(rx * rx + ry * ry + rz * rz);
        // The cosine between right and the direction to the source: a source straight to the right
        // gives 1, straight ahead gives 0.
        pan = (rx * vx + ry * vy + rz * vz) / (std::max(right_length, 0.000001f) * distance);
    }
    if (std::isnan(pan)) pan = 0;
    const PanGains gains = equal_power(pan);
    // A reference distance beyond the maximum clamps to the reference
    // distance: the source keeps its unattenuated level.
    const float ref = node.ref_distance;
    const float clamped = std::clamp(distance, ref, std::max(ref, node.max_distance));
    // Inverse distance model, e.g. ref 1, rolloff 1 and distance 3 give 1 / (1 + 2) = 1/3.
    float gain = ref / (ref + node.rolloff_factor * (clamped - ref));
    // With ref 0 and the source at the listener, the gain is 0/0; it becomes silence.
    if (!std::isfinite(gain)) gain = 0;
    for (size_t i = 0; i < quantum_frames; ++i) {
        const float mono = (in[2 * i] + in[2 * i + 1]) / 2 * gain;
        out[2 * i] = mono * gains.left;
        out[2 * i + 1] = mono * gains.right;
    }
}

}  // namespace qz
