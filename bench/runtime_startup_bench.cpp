// Start-up cost of the script runtime: engine platform, isolate and context
// with the bridge object, and evaluation of the embedded scripts.

#include <chrono>
#include <cstdio>

#include "qz_scripts.h"
#include "script/script_runtime.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

const qz::ScriptList frame_only = {{"frame.js", "globalThis.__frame = function () {};"}};

double create_ms(const qz::ScriptList& scripts) {
    const auto start = std::chrono::steady_clock::now();
    auto runtime = qz::ScriptRuntime::create(scripts, 1280, 720, 1.0);
    const double ms = ms_since(start);
    if (!runtime) std::fprintf(stderr, "start-up failed: %s\n", runtime.error().c_str());
    return ms;
}

}  // namespace

int main() {
    const double first = create_ms(frame_only);
    constexpr int rounds = 20;
    double isolate_total = 0;
    for (int i = 0; i < rounds; ++i) isolate_total += create_ms(frame_only);
    const double isolate = isolate_total / rounds;

    const qz::ScriptList embedded = {
        {"prelude.js", std::string(qz::scripts::prelude_js)}, {"dom.js", std::string(qz::scripts::dom_js)},
        {"layout.js", std::string(qz::scripts::layout_js)},   {"audio.js", std::string(qz::scripts::audio_js)},
        {"three_native.js", std::string(qz::scripts::three_native_js)},
    };
    double scripts_total = 0;
    for (int i = 0; i < rounds; ++i) scripts_total += create_ms(embedded);
    const double scripts = scripts_total / rounds - isolate;

    std::printf("runtime start-up: platform %.1f ms, isolate + context + QZN %.1f ms, embedded scripts %.1f ms\n",
                first - isolate, isolate, scripts);
    return 0;
}
