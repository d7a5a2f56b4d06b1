// The offline harness against Chromium's OfflineAudioContext. The graphs,
// the batches audio.js sent for them and Chromium's renders are in
// tests/audio/reference, written by make_references.js from
// reference_cases.js.
//
// Where the engine differs from browsers on purpose (not covered here, or
// covered with an allowance):
// - Oscillators advance their phase before taking a sample, so their output
//   leads a browser's by one frame ("lead" in the case file).
// - Oscillators compute each waveform directly (square, sawtooth and
//   triangle are not band-limited as a browser's wavetables are).
// - Biquad parameters are read once per 128-frame quantum, not per frame,
//   and the frequency is clamped to 10 Hz .. 0.49 × the sample rate.
// - The shelf filters take their alpha from Q (browsers fix the slope).
// - Stereo and spatial panners mix their input to mono first; the spatial
//   panner has the inverse distance model and equal-power panning only.
// - A loop started past the buffer's end starts at the offset modulo the
//   length; loopStart and loopEnd do not exist; sources start on whole
//   frames (no sub-frame interpolation of start times).
// - A linear or exponential ramp that follows a target event starts from
//   the target's start value.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "audio/offline_render.h"
#include "support/paths.h"

namespace qz {
namespace {

std::string reference_path(const std::string& name, const char* extension) {
    return test::source_dir() + "/tests/audio/reference/" + name + extension;
}

std::vector<float> floats_of(const std::vector<uint8_t>& bytes) {
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ChromiumReference : public testing::TestWithParam<const char*> {};

TEST_P(ChromiumReference, OfflineRenderMatchesWithin1e4) {
    const std::string name = GetParam();
    const std::vector<uint8_t> description_bytes = read_file(reference_path(name, ".json"));
    ASSERT_FALSE(description_bytes.empty()) << name;
    const nlohmann::json description = nlohmann::json::parse(description_bytes);
    const std::vector<float> expected = floats_of(read_file(reference_path(name, ".f32")));
    const auto frames = description["frames"].get<size_t>();
    const auto lead = description["lead"].get<size_t>();
    ASSERT_EQ(expected.size(), frames);

    OfflineRenderer renderer(description["rate"].get<double>());
    for (const nlohmann::json& buffer : description["buffers"]) {
        SampleBuffer registered{buffer["id"].get<uint32_t>(), buffer["rate"].get<float>(), {}};
        for (const nlohmann::json& channel : buffer["channels"]) {
            const auto bytes = decode_base64(channel.get<std::string>());
            ASSERT_TRUE(bytes);
            registered.channels.push_back(std::make_shared<const std::vector<float>>(floats_of(*bytes)));
        }
        renderer.register_buffer(std::move(registered));
    }
    for (const nlohmann::json& batch : description["batches"]) renderer.apply(batch.dump());

    const std::vector<float> rendered = renderer.render(frames / quantum_frames);
    double worst = 0;
    size_t worst_frame = 0;
    for (size_t i = 0; i + lead < frames; ++i) {
        ASSERT_EQ(rendered[2 * i], rendered[2 * i + 1]) << name << " frame " << i;
        const double difference = std::abs(double(rendered[2 * i]) - expected[i + lead]);
        if (difference > worst) {
            worst = difference;
            worst_frame = i;
        }
    }
    EXPECT_LT(worst, 1e-4) << name << ": worst at frame " << worst_frame << ", ours "
                           << rendered[2 * worst_frame] << ", Chromium " << expected[worst_frame + lead];
}

INSTANTIATE_TEST_SUITE_P(Graphs, ChromiumReference,
                         testing::Values("sine", "gain_set", "gain_linear", "gain_exponential", "gain_target",
                                         "gain_curve", "biquad_lowpass", "biquad_highpass", "biquad_bandpass",
                                         "biquad_notch", "biquad_peaking", "buffer_rate_half_loop",
                                         "buffer_rate_one_offset", "buffer_rate_two_loop_offset"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                             return std::string(param_info.param);
                         });

}  // namespace
}  // namespace qz
