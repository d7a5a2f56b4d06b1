// Prints what tracking promise rejections costs per promise in the player's
// script runtime, at 5,000 and 50,000 promises in one call: promises that
// get their handlers after they were rejected (in order and last first),
// half of them left for the report after the microtasks, and
// Promise.allSettled over as many fetch calls. The cases are in
// bench/promise_rejection_bench.js.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "script_bench.h"

namespace {

constexpr int rounds = 3;

}  // namespace

int main() {
    const auto [file, text] = qz::bench::bench_script("promise_rejection_bench.js");
    const qz::ScriptList scripts = {
        {"prelude.js", std::string(qz::scripts::prelude_js)},
        {"dom.js", std::string(qz::scripts::dom_js)},
        {"layout.js", std::string(qz::scripts::layout_js)},
        {file, text},
    };
    auto runtime = qz::ScriptRuntime::create(scripts, 1280, 720, 1.0);
    if (!runtime) {
        std::fprintf(stderr, "promise_rejection_bench: %s\n", runtime.error().c_str());
        return 1;
    }
    const char* cases[] = {"late handlers", "late handlers, last first", "every other one reported",
                           "Promise.allSettled over fetch"};
    for (const char* name : cases) {
        for (int count : {5'000, 50'000}) {
            std::vector<double> times;
            for (int i = 0; i < rounds; ++i) {
                const auto start = std::chrono::steady_clock::now();
                // The call, its microtasks and the report of what still has no handler.
                (*runtime)->call_global("__benchRun", {std::string(name), static_cast<double>(count)});
                times.push_back(qz::bench::ms_since(start));
            }
            const double ms = qz::bench::median(times);
            std::printf("%s, %d promises: %.0f ms, %.2f µs a promise\n", name, count, ms, ms * 1000 / count);
            std::fflush(stdout);
        }
    }
    return 0;
}
