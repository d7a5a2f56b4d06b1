// Start-up cost of the script runtime: engine platform, isolate and context
// with the bridge object, evaluation of the embedded scripts, and of those
// with three.js as script mode runs them: without the code cache, on a
// first start (the cache is written) and on later starts (it is read).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/file.h"
#include "qz_scripts.h"
#include "script/script_runtime.h"
#include "support/temp_dir.h"
#include "bench_figures.h"

namespace {

const qz::ScriptList frame_only = {{"frame.js", "globalThis.__frame = function () {};"}};

double create_ms(const qz::ScriptList& scripts) {
    const auto start = std::chrono::steady_clock::now();
    auto runtime = qz::ScriptRuntime::create(scripts, 1280, 720, 1.0);
    const double ms = qz::bench::ms_since(start);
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

    // Script mode's list: the embedded scripts and three.js, their code kept.
    auto three = qz::read_text_file(std::string(QZ_SOURCE_DIR) + "/lib/velmar/three-0.186.1-fx.js");
    if (!three) return 1;
    qz::ScriptList script_mode = embedded;
    script_mode.insert(script_mode.end() - 1, {"three.js", std::move(*three)});
    script_mode.push_back(frame_only[0]);
    for (qz::ScriptSource& entry : script_mode) entry.cache_code = entry.name != "frame.js";
    const qz::test::TempDir temp;
    const std::filesystem::path cache = std::filesystem::path(temp.path()) / "cache";
    constexpr int cache_rounds = 10;
    double uncached = 0, first_start = 0, later_start = 0;
    for (int i = 0; i < cache_rounds; ++i) {
        setenv("QZ_CODE_CACHE", "", 1);
        uncached += create_ms(script_mode);
        std::filesystem::remove_all(cache);
        setenv("QZ_CODE_CACHE", cache.c_str(), 1);
        first_start += create_ms(script_mode);
        later_start += create_ms(script_mode);
    }
    std::printf("embedded scripts + three.js, compiled and run: %.1f ms without the code cache, %.1f ms on a first "
                "start (writing it), %.1f ms on later starts (reading it)\n",
                uncached / cache_rounds - isolate, first_start / cache_rounds - isolate,
                later_start / cache_rounds - isolate);
    return 0;
}
