// The default game's frame time at 1280 × 720 with each optional pass of
// the frame (light clusters, bloom, ambient occlusion) off and on. The real
// player runs the game off screen (each frame waits for the GPU) with a
// script appended that switches the passes; two runs that differ only in
// their frame count cancel start-up out; rounds take the configurations in
// turn and the median counts. Two figures per configuration: the wall time
// per frame with llvmpipe on every core, which needs an otherwise idle
// machine; and the process's CPU time per frame with llvmpipe on one
// thread, the work itself, which a busy machine hardly changes. Run under
// a display (xvfb-run) with a warm MESA_SHADER_CACHE_DIR.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "player_run.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "bench_figures.h"

namespace {

struct Passes {
    const char* name;
    bool clusters, bloom, ao;
};

// One run of the game for `frames` frames, llvmpipe on one thread or on all.
qz::bench::PlayerCost run_frames(const std::string& game, int frames, const Passes& passes, bool one_thread) {
    const std::string root = QZ_SOURCE_DIR;
    std::vector<std::string> env = {
        "QZ_NOVSYNC=1", "QZ_OFFSCREEN=1",
        "QZ_SETTINGS={\"frames\":" + std::to_string(frames) + ",\"clusters\":" + std::to_string(passes.clusters) +
            ",\"bloom\":" + std::to_string(passes.bloom) + ",\"ao\":" + std::to_string(passes.ao) + "}"};
    if (one_thread) env.push_back("LP_NUM_THREADS=1");
    return qz::bench::run_player({game, "--lib=" + root + "/lib", "--rect=0,0,1280,720"}, env,
                                 {"QZ_", "LP_NUM_THREADS="});
}

}  // namespace

int main() {
    const std::string root = QZ_SOURCE_DIR;
    const qz::test::TempDir folder;
    const std::string game = folder.write(
        "qz_passes_bench.js", qz::test::file_text(root + "/game/three_bench.js") + "\n" +
                                 qz::test::file_text(root + "/bench/games/passes_tail.js"));
    constexpr int frames = 20;
    constexpr int rounds = 3;
    const std::vector<Passes> configurations = {
        {"all passes off (header lamps)", false, false, false},
        {"light clusters on", true, false, false},
        {"bloom on", false, true, false},
        {"ambient occlusion on", false, false, true},
        {"all on (the game as written)", true, true, true},
    };
    run_frames(game, 2, configurations[0], false);  // warms the shader cache
    std::vector<std::vector<double>> wall_ms(configurations.size());
    std::vector<std::vector<double>> cpu_ms(configurations.size());
    // The work on one thread varies little: one run of fewer frames does.
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        for (size_t i = 0; i < configurations.size() && ok; ++i) {
            for (bool one_thread : {false, true}) {
                if (one_thread && round > 0) continue;
                const int count = one_thread ? frames / 2 : frames;
                const qz::bench::PlayerCost base = run_frames(game, 2, configurations[i], one_thread);
                const qz::bench::PlayerCost many = run_frames(game, count + 2, configurations[i], one_thread);
                if (!base.ok || !many.ok) {
                    std::fprintf(stderr, "%s: the player failed\n", configurations[i].name);
                    ok = false;
                    break;
                }
                if (one_thread)
                    cpu_ms[i].push_back((many.cpu_s - base.cpu_s) * 1000 / count);
                else
                    wall_ms[i].push_back((many.wall_s - base.wall_s) * 1000 / count);
            }
        }
    }
    for (size_t i = 0; ok && i < configurations.size(); ++i)
        std::printf("default game 1280x720, %-30s %7.1f ms wall, %7.1f ms CPU on one thread per frame\n",
                    configurations[i].name, qz::bench::median(wall_ms[i]), qz::bench::median(cpu_ms[i]));
    if (ok)
        std::printf("(off screen; wall: medians of %d runs of %d frames; CPU: one run of %d frames)\n", rounds,
                    frames, frames / 2);
    return ok ? 0 : 1;
}
