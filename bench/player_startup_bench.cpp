// Start-up of the real player: from spawning the process to its first
// presented frame, for a minimal canvas game in script mode (three.js
// loads too). First starts run with an empty code cache folder, later
// starts with the folder the previous start filled; each figure is the
// median of several starts, with the player's own start-up lines
// (QZ_TIMING) beside it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/player_run.h"
#include "support/temp_dir.h"
#include "bench_figures.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Start {
    double presented_ms = 0;  // spawn to the game's second frame
    double gpu_ms = 0;        // the renderer's set-up, as the player reports it
    double scripts_ms = 0;    // evaluating the script list
    double frame2_ms = 0;     // end of start-up to the second frame
};

// The number after `label` in the player's standard error, or -1.
double reported_ms(const std::string& err, const std::string& label) {
    const size_t at = err.find(label);
    if (at == std::string::npos) return -1;
    return std::atof(err.c_str() + at + label.size());
}

Start start_once(const std::string& cache_folder) {
    qz::test::PlayerOptions options;
    options.args = {"bench/games/canvas_min.js"};
    options.env = {{"QZ_TIMING", "1"}, {"QZ_CODE_CACHE", cache_folder}};
    const auto spawn = Clock::now();
    qz::test::PlayerProcess player(options);
    if (!player.started() || !player.wait_for_output("bench: presented", 60)) return {};
    const double presented = qz::bench::ms_since(spawn);
    const qz::test::PlayerRun run = player.finish(30);
    return {presented, reported_ms(run.err, "запуск: видеокарта "), reported_ms(run.err, "запуск: скрипты игры "),
            reported_ms(run.err, "запуск: кадр 2 игры 0 мс, с начала ")};
}

void print_starts(const char* what, const std::vector<Start>& starts) {
    std::vector<double> presented, gpu, scripts, frame2;
    for (const Start& start : starts) {
        presented.push_back(start.presented_ms);
        gpu.push_back(start.gpu_ms);
        scripts.push_back(start.scripts_ms);
        frame2.push_back(start.frame2_ms);
    }
    std::printf("%s: spawn to first presented frame %.0f ms (min %.0f); renderer %.0f ms, scripts %.0f ms, "
                "first frame presented %.0f ms after start-up (medians of %zu)\n",
                what, qz::bench::median(presented), *std::min_element(presented.begin(), presented.end()), qz::bench::median(gpu),
                qz::bench::median(scripts), qz::bench::median(frame2), starts.size());
}

}  // namespace

int main() {
    constexpr int starts = 7;
    start_once("");  // warms the file cache and Mesa's shader cache
    std::vector<Start> first, later, uncached;
    for (int i = 0; i < starts; ++i) {
        const qz::test::TempDir cache;
        first.push_back(start_once(cache.path()));
        later.push_back(start_once(cache.path()));
        uncached.push_back(start_once(""));
    }
    std::printf("minimal canvas game (bench/games/canvas_min.js), script mode\n");
    print_starts("first start (empty code cache)", first);
    print_starts("later start (code cache filled)", later);
    print_starts("no code cache", uncached);
    return 0;
}
