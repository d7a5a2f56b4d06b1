// The player's own CPU time per frame for an empty game: script call, frame
// bookkeeping and the render of an empty scene, without vertical sync. Two
// runs that differ only in their frame count cancel start-up out.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Cost {
    double cpu_s = 0;
    double wall_s = 0;
};

Cost run_frames(int frames) {
    const std::string root = QZ_SOURCE_DIR;
    std::string player = root + "/build/qzrt";
    std::string game = root + "/bench/games/empty.js";
    std::string lib = "--lib=" + root + "/lib";
    std::vector<char*> argv = {player.data(), game.data(), lib.data(), nullptr};
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    env_text.push_back("QZ_NOVSYNC=1");
    env_text.push_back("QZ_SETTINGS={\"frames\":" + std::to_string(frames) + "}");
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, player.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return {};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](timeval tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), wall};
}

}  // namespace

int main() {
    constexpr int frames = 600;
    run_frames(1);  // warms the shader cache
    const Cost base = run_frames(1);
    const Cost many = run_frames(frames + 1);
    std::printf("empty game: %.3f ms CPU per frame, %.3f ms wall per frame (%d frames, no vsync)\n",
                (many.cpu_s - base.cpu_s) * 1000 / frames, (many.wall_s - base.wall_s) * 1000 / frames, frames);
    return 0;
}
