// The default game's frame time at 1280 × 720 with each optional pass of
// the frame (light clusters, bloom, ambient occlusion) off and on. The real
// player runs the game off screen (each frame waits for the GPU) with a
// script appended that switches the passes; two runs that differ only in
// their frame count cancel start-up out; rounds take the configurations in
// turn and the median counts. On llvmpipe the GPU's work runs on all cores:
// the figures need a machine that is otherwise idle. Run under a display
// (xvfb-run) with a warm MESA_SHADER_CACHE_DIR.

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Passes {
    const char* name;
    bool clusters, bloom, ao;
};

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wall seconds of one run of the game for `frames` frames; negative when
// the player failed.
double run_frames(const std::string& game, int frames, const Passes& passes) {
    const std::string root = QZ_SOURCE_DIR;
    std::string player = root + "/build/qzrt";
    std::string lib = "--lib=" + root + "/lib";
    std::string rect = "--rect=0,0,1280,720";
    std::string game_path = game;
    std::vector<char*> argv = {player.data(), game_path.data(), lib.data(), rect.data(), nullptr};
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("QZ_")) continue;
        env_text.push_back(entry);
    }
    env_text.push_back("QZ_NOVSYNC=1");
    env_text.push_back("QZ_OFFSCREEN=1");
    env_text.push_back("QZ_SETTINGS={\"frames\":" + std::to_string(frames) + ",\"clusters\":" +
                       std::to_string(passes.clusters) + ",\"bloom\":" + std::to_string(passes.bloom) +
                       ",\"ao\":" + std::to_string(passes.ao) + "}");
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, player.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    const std::string root = QZ_SOURCE_DIR;
    const std::string game = (std::filesystem::temp_directory_path() / "qz_passes_bench.js").string();
    {
        std::ofstream out(game, std::ios::binary);
        out << file_text(root + "/game/three_bench.js") << "\n" << file_text(root + "/bench/games/passes_tail.js");
    }
    constexpr int frames = 30;
    constexpr int rounds = 3;
    const std::vector<Passes> configurations = {
        {"all passes off (header lamps)", false, false, false},
        {"light clusters on", true, false, false},
        {"bloom on", false, true, false},
        {"ambient occlusion on", false, false, true},
        {"all on (the game as written)", true, true, true},
    };
    run_frames(game, 2, configurations[0]);  // warms the shader cache
    std::vector<std::vector<double>> frame_ms(configurations.size());
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        for (size_t i = 0; i < configurations.size(); ++i) {
            const double base = run_frames(game, 2, configurations[i]);
            const double many = run_frames(game, frames + 2, configurations[i]);
            if (base < 0 || many < 0) {
                std::fprintf(stderr, "%s: the player failed\n", configurations[i].name);
                ok = false;
                break;
            }
            frame_ms[i].push_back((many - base) * 1000 / frames);
        }
    }
    for (size_t i = 0; ok && i < configurations.size(); ++i) {
        std::vector<double> values = frame_ms[i];
        std::sort(values.begin(), values.end());
        std::printf("default game 1280x720, %-30s %7.1f ms per frame\n", configurations[i].name,
                    values[values.size() / 2]);
    }
    if (ok) std::printf("(off screen; medians of %d runs of %d frames each)\n", rounds, frames);
    std::filesystem::remove(game);
    return ok ? 0 : 1;
}
