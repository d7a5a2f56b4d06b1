/*
 * Checks the audio decoder against ffmpeg. Each parameterised case makes a 0.3 s two-tone file
 * with ffmpeg and decodes it with ffmpeg into raw interleaved float32. It then requires
 * audio_decode_native to report the same rate, channel count and frame count, and
 * audio_decoded_native to return each channel's samples within 1e-5. The same file, passed as
 * padded 32-bit words plus a byte length, must decode identically. Further tests cover a short WAV
 * fed through decode_audio, failing inputs that keep the earlier result, and strict base64.
 */
#include "audio/audio_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/audio_natives.h"
#include "base/base64.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// Reads the whole file; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Hides the command's output and reports success only for exit status 0, so the tests need ffmpeg
// on the PATH.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

struct FileCase {
    const char* name;
    const char* file;
    const char* codec_options;
    int rate;
    int channels;
    // For lossless cases this is the rate times 0.3 s: 48000 gives 14400, 44100 gives 13230 and
    // 22050 gives 6615.
    int lossless_frames;  // 0 for codecs with priming or padding
};

class AudioDecodeFiles : public testing::TestWithParam<FileCase> {};

// Two distinct channels, so that a swap or a mono mix-down shows.
constexpr const char* source_signal = "aevalsrc='0.5*sin(440*2*PI*t)|0.25*sin(660*2*PI*t)'";

TEST_P(AudioDecodeFiles, MatchFfmpegsOwnDecode) {
    const FileCase& c = GetParam();
    const test::TempDir scratch;
    const fs::path file = fs::path(scratch.path()) / c.file;
    const fs::path reference = fs::path(scratch.path()) / "reference.f32";
    const std::string signal = std::string(source_signal) + ":s=" + std::to_string(c.rate) + ":d=0.3";
    ASSERT_TRUE(run("ffmpeg -nostdin -y -f lavfi -i \"" + signal + "\" -ac " + std::to_string(c.channels) + " " +
                    c.codec_options + " " + file.string()))
        << c.name;
    ASSERT_TRUE(run("ffmpeg -nostdin -y -i " + file.string() + " -f f32le -c:a pcm_f32le " + reference.string()));
    const std::vector<uint8_t> expected_bytes = read_bytes(reference);
    // Four bytes per float and sample, interleaved: 14400 stereo frames take 115200 bytes.
    const size_t expected_frames = expected_bytes.size() / 4 / static_cast<size_t>(c.channels);
    const auto* expected = reinterpret_cast<const float*>(expected_bytes.data());

    const NativeResult result = audio_decode_native(NativeArgs(std::vector<BridgeValue>{encode_base64(read_bytes(file))}));
    // Alternative 5 is the list of numbers read below, so any other index means the decode failed.
    ASSERT_EQ(result.index(), 5u) << c.name << ": decode failed";
    const auto& info = std::get<std::vector<double>>(result);
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0], c.rate) << c.name;
    EXPECT_EQ(info[1], c.channels) << c.name;
    EXPECT_EQ(info[2], static_cast<double>(expected_frames)) << c.name;
    if (c.lossless_frames) {
        EXPECT_EQ(info[2], c.lossless_frames) << c.name;
    }

    for (int channel = 0; channel < c.channels; ++channel) {
        // Each channel comes back as float32 bytes, four per frame.
        const NativeResult bytes = audio_decoded_native(NativeArgs(std::vector<BridgeValue>{double(channel)}));
        const auto& data = std::get<std::vector<uint8_t>>(bytes);
        ASSERT_EQ(data.size(), expected_frames * 4) << c.name;
        const auto* samples = reinterpret_cast<const float*>(data.data());
        double worst = 0;
        for (size_t i = 0; i < expected_frames; ++i) {
            // The reference is interleaved, so frame i of this channel sits at i * channels +
            // channel.
            worst = std::max(worst, std::abs(double(samples[i]) - expected[i * c.channels + channel]));
        }
        EXPECT_LT(worst, 1e-5) << c.name << " channel " << channel;
    }
    // The first channel index past the last gives no bytes.
    const NativeResult past = audio_decoded_native(NativeArgs(std::vector<BridgeValue>{double(c.channels)}));
    EXPECT_TRUE(std::get<std::vector<uint8_t>>(past).empty());

    // The file's bytes as padded words with their length, as audio.js hands
    // them over, decode to the same samples.
    std::vector<std::vector<uint8_t>> from_text;
    // Kept before the second decode, which replaces the decoded channels.
    for (int channel = 0; channel < c.channels; ++channel) from_text.push_back(take_decoded_audio(channel));
    const std::vector<uint8_t> file_bytes = read_bytes(file);
    // The size is rounded up to whole words, so 13 bytes take 4. The 0xff padding must be cut off
    // by the byte length passed next, or the samples would differ.
    std::vector<uint32_t> words((file_bytes.size() + 3) / 4, 0xffffffffu);
    std::memcpy(words.data(), file_bytes.data(), file_bytes.size());
    const NativeResult from_words =
        audio_decode_native(NativeArgs(std::vector<BridgeValue>{words, double(file_bytes.size())}));
    ASSERT_EQ(from_words.index(), 5u) << c.name;
    EXPECT_EQ(std::get<std::vector<double>>(from_words), info) << c.name;
    for (int channel = 0; channel < c.channels; ++channel) {
        EXPECT_EQ(take_decoded_audio(channel), from_text[channel]) << c.name << " channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioDecodeFiles,
    testing::Values(FileCase{"wav", "a.wav", "-c:a pcm_s16le", 48000, 2, 14400},
                    FileCase{"flac", "a.flac", "-c:a flac", 44100, 2, 13230},
                    FileCase{"vorbis", "a.ogg", "-c:a libvorbis", 44100, 2, 0},
                    FileCase{"mp3", "a.mp3", "-c:a libmp3lame -b:a 128k", 44100, 2, 0},
                    FileCase{"aac_mp4", "a.m4a", "-c:a aac -b:a 128k", 44100, 2, 0},
                    FileCase{"aac_adts", "a.aac", "-c:a aac -b:a 128k -f adts", 44100, 2, 0},
                    FileCase{"webm_opus", "a.webm", "-c:a libopus -b:a 96k", 48000, 2, 0},
                    FileCase{"mono_wav", "m.wav", "-c:a pcm_s16le", 22050, 1, 6615}),
    [](const testing::TestParamInfo<FileCase>& param_info) { return std::string(param_info.param.name); });

TEST(AudioDecode, WaveOfTwoChannelsAnd480Frames) {
    const test::TempDir scratch;
    const fs::path file = fs::path(scratch.path()) / "short.wav";
    // 0.01 s at 48000 Hz is 480 frames, and 480 float32 samples are the 1920 bytes checked per
    // channel below.
    ASSERT_TRUE(run("ffmpeg -nostdin -y -f lavfi -i \"anullsrc=r=48000:cl=stereo\" -t 0.01 -c:a pcm_s16le " + file.string()));
    const std::string text = encode_base64(read_bytes(file));
    // White space around the base64 text is accepted.
    const auto info = decode_audio(" \n" + text + "\r\n ");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sample_rate, 48000);
    EXPECT_EQ(info->channel_count, 2u);
    EXPECT_EQ(info->frame_count, 480u);
    EXPECT_EQ(take_decoded_audio(0).size(), 1920u);
    EXPECT_EQ(take_decoded_audio(1).size(), 1920u);
    EXPECT_EQ(take_decoded_audio(1).size(), 1920u) << "fetching does not consume";
    EXPECT_TRUE(take_decoded_audio(2).empty());

    // Failures leave the earlier channels fetchable.
    EXPECT_FALSE(decode_audio("not base64!"));
    // A RIFF start followed by bytes that are not a wave header fails.
    EXPECT_FALSE(decode_audio(encode_base64(std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6, 7, 8})));
    EXPECT_FALSE(decode_audio(""));
    EXPECT_EQ(take_decoded_audio(1).size(), 1920u);
    // An undefined argument gives alternative 1 instead of the list of numbers.
    EXPECT_EQ(audio_decode_native(NativeArgs(std::vector<BridgeValue>{Undefined{}})).index(), 1u);
}

struct Base64Case {
    const char* text;
    bool valid;
    const char* bytes;
};

TEST(AudioDecode, Base64IsStrict) {
    // Padding must complete a four-character group, and the padded group's unused bits must be
    // zero, so "TR==" fails. Spaces, '-' and data after padding also fail.
    const Base64Case cases[] = {
        {"", true, ""},        {"TWFu", true, "Man"}, {"TWE=", true, "Ma"},  {"TQ==", true, "M"},
        {"TWF", false, ""},    {"TQ=", false, ""},    {"T===", false, ""},   {"TW=u", false, ""},
        {"TR==", false, ""},   {"TWF u", false, ""},  {"TW-u", false, ""},   {"TQ==TWFu", false, ""},
    };
    for (const Base64Case& c : cases) {
        const auto decoded = decode_base64(c.text);
        EXPECT_EQ(decoded.has_value(), c.valid) << c.text;
        if (decoded && c.valid) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes) << c.text;
        }
    }
}

}  // namespace
}  // namespace qz
