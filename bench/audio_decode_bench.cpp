// decodeAudioData from the script's call to its answer, beside the native
// decode of the same file alone: a 5 MB WAVE file and a 1 MB Ogg Vorbis file
// made by ffmpeg, decoded through audio.js in the real script runtime. The
// difference is what handing the file over and the channels back costs.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/audio_decode.h"
#include "qz_scripts.h"
#include "script/script_runtime.h"
#include "support/temp_dir.h"
#include "bench_figures.h"

namespace {

namespace fs = std::filesystem;

// Two hexadecimal digits per byte: text that reaches the script unchanged.
std::string hex_text(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) text += {digits[byte >> 4], digits[byte & 15]};
    return text;
}

// The script side: the file arrives as hexadecimal text once, outside the
// timing; decode() is one decodeAudioData call.
constexpr const char* bench_script = R"(
var fileBytes = null;
var context = new AudioContext();
function load(text) {
  fileBytes = new Uint8Array(text.length / 2);
  for (var i = 0; i < fileBytes.length; i++) fileBytes[i] = parseInt(text.substr(2 * i, 2), 16);
}
function decode() {
  context.decodeAudioData(fileBytes.buffer, function (buffer) {
    if (buffer.length === 0) throw new Error('empty');
  });
}
function frame() {}
)";

struct Sample {
    const char* name;
    const char* file;
    const char* options;  // ffmpeg's output options
};

}  // namespace

int main() {
    setenv("QZ_NOAUDIO", "", 1);  // decoding needs no device
    const qz::test::TempDir temp;
    const fs::path folder = temp.path();
    const Sample samples[] = {
        {"WAVE, 16-bit stereo at 44.1 kHz", "a.wav", "-t 28.4 -c:a pcm_s16le"},
        {"Ogg Vorbis, stereo at 44.1 kHz", "a.ogg", "-t 72 -c:a libvorbis -q:a 4"},
    };
    auto runtime = qz::ScriptRuntime::create(
        {{"prelude.js", std::string(qz::scripts::prelude_js)},
         {"dom.js", std::string(qz::scripts::dom_js)},
         {"layout.js", std::string(qz::scripts::layout_js)},
         {"audio.js", std::string(qz::scripts::audio_js)},
         {"bench.js", bench_script}},
        640, 480, 1.0);
    if (!runtime) {
        std::fprintf(stderr, "start-up failed: %s\n", runtime.error().c_str());
        return 1;
    }
    for (const Sample& sample : samples) {
        const fs::path file = folder / sample.file;
        const std::string make = "ffmpeg -nostdin -y -f lavfi -i \"aevalsrc='0.5*sin(440*2*PI*t)|0.3*sin(550*2*PI*t)+"
                                 "0.1*random(0)':s=44100\" " +
                                 std::string(sample.options) + " " + file.string() + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", sample.file);
            return 1;
        }
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        (*runtime)->call_global("load", {hex_text(bytes)});

        constexpr int rounds = 5;
        double script_ms = 1e30, native_ms = 1e30;
        for (int round = 0; round < rounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            (*runtime)->call_global("decode", {});
            script_ms = std::min(script_ms, qz::bench::ms_since(start));
            start = std::chrono::steady_clock::now();
            if (!qz::decode_audio_file(bytes)) std::fprintf(stderr, "%s did not decode\n", sample.file);
            native_ms = std::min(native_ms, qz::bench::ms_since(start));
        }
        const double megabytes = static_cast<double>(bytes.size()) / 1e6;
        std::printf("decodeAudioData, %s, %.2f MB: %.0f ms call to answer, %.0f ms native decode alone, "
                    "%.1f ms per MB beside it (best of %d)\n",
                    sample.name, megabytes, script_ms, native_ms, (script_ms - native_ms) / megabytes, rounds);
    }
    return 0;
}
