// The real player on two canvas games, each for 10 s after its first
// frame, in turns: the minimal game (bench/games/canvas_min.js), which draws
// once and then changes nothing, and the moving one
// (bench/games/canvas_moving.js), which fills its 800 × 600 canvas and
// moves a square every frame. For each: its CPU time (all its threads,
// from /proc) as a share of a core and per frame, and its frame rate; for
// the minimal game also its memory 5 s after start-up: the unique resident
// set (private pages), the proportional one, and where the resident pages
// lie (the engine's library, the GL driver, other libraries, anonymous
// memory: the JS heap, malloc's arenas, driver buffers and ours).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/player_run.h"

namespace {

using Clock = std::chrono::steady_clock;

// User and system CPU seconds of a process so far.
double cpu_seconds(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    const size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A mapping's group by its path.
std::string group_of(const std::string& path) {
    if (path.find("libnode") != std::string::npos) return "V8 and Node (libnode)";
    if (path.find("libLLVM") != std::string::npos || path.find("_dri.so") != std::string::npos ||
        path.find("libgallium") != std::string::npos || path.find("libGL") != std::string::npos ||
        path.find("libEGL") != std::string::npos || path.find("libglapi") != std::string::npos)
        return "GL driver code (Mesa, LLVM)";
    if (path.find(".so") != std::string::npos) return "other libraries";
    if (path.ends_with("/qzrt")) return "the player's code";
    if (path == "[heap]") return "malloc heap";
    if (path.empty()) return "anonymous mappings";
    return "other files and mappings";
}

struct Memory {
    double uss_mib = 0, pss_mib = 0, rss_mib = 0;
    std::map<std::string, double> private_by_group;
};

Memory memory_of(int pid) {
    Memory memory;
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, path;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.find('-') != std::string::npos && first.back() != ':') {
            // A mapping's header: address perms offset dev inode [path].
            std::string perms, offset, dev, inode;
            words >> perms >> offset >> dev >> inode;
            path.clear();
            std::getline(words >> std::ws, path);
            continue;
        }
        double kib = 0;
        words >> kib;
        if (first == "Rss:") memory.rss_mib += kib / 1024;
        if (first == "Pss:") memory.pss_mib += kib / 1024;
        if (first == "Private_Clean:" || first == "Private_Dirty:") {
            memory.uss_mib += kib / 1024;
            memory.private_by_group[group_of(path)] += kib / 1024;
        }
    }
    return memory;
}

// One game run for `seconds` after its first frame, with its memory taken
// 5 s in when asked.
struct GameRun {
    bool ok = false;
    double cpu_s = 0, wall_s = 0, frames = 0;
    Memory memory;
    std::string memory_line;
};

GameRun run_game(const char* game, double seconds, bool with_memory) {
    GameRun result;
    qz::test::PlayerOptions options;
    options.args = {game};
    options.env = {{"QZ_SETTINGS", "{\"idle\":" + std::to_string(static_cast<int>(seconds)) + "}"}};
    if (with_memory) options.env.emplace("QZ_MEM", "1");
    qz::test::PlayerProcess player(options);
    if (!player.started() || !player.wait_for_output("bench: presented", 60)) return result;
    const auto start = Clock::now();
    const double cpu_start = cpu_seconds(player.pid());
    if (with_memory) {
        // The memory line of the fifth second comes first.
        player.pump(5.2);
        result.memory = memory_of(player.pid());
        player.pump(seconds - 5.2 - 0.1);
    } else {
        player.pump(seconds - 0.1);
    }
    result.cpu_s = cpu_seconds(player.pid()) - cpu_start;
    result.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    if (!player.wait_for_output("bench: idle", 30)) return result;
    const qz::test::PlayerRun run = player.finish(30);
    result.frames = std::atof(run.out.c_str() + run.out.find("bench: idle ") + 12);
    const size_t line = run.err.find("память 5 с:");
    if (line != std::string::npos) result.memory_line = run.err.substr(line, run.err.find('\n', line) - line);
    result.ok = true;
    return result;
}

void print_cpu(const char* what, const GameRun& run, double seconds) {
    // The frames counted by the game over the stretch the CPU was read in.
    const double frames = run.frames * run.wall_s / seconds;
    std::printf("%s: %.1f %% of a core, %.2f ms of CPU per frame, %.1f frames/s\n", what,
                100 * run.cpu_s / run.wall_s, 1000 * run.cpu_s / std::max(frames, 1.0), run.frames / seconds);
}

}  // namespace

int main() {
    constexpr double seconds = 10;
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        const GameRun idle = run_game("bench/games/canvas_min.js", seconds, round == 0);
        const GameRun moving = run_game("bench/games/canvas_moving.js", seconds, false);
        if (!idle.ok || !moving.ok) return 1;
        std::printf("round %d\n", round + 1);
        print_cpu("  minimal canvas game idling", idle, seconds);
        print_cpu("  moving square on an 800 × 600 canvas", moving, seconds);
        if (round != 0) continue;
        const Memory& memory = idle.memory;
        std::printf("  minimal game's memory after 5 s: unique resident %.0f MiB, proportional %.0f MiB, resident %.0f MiB\n",
                    memory.uss_mib, memory.pss_mib, memory.rss_mib);
        for (const auto& [group, mib] : memory.private_by_group)
            std::printf("    private, %s: %.1f MiB\n", group.c_str(), mib);
        if (!idle.memory_line.empty()) std::printf("    the player's memory line: %s\n", idle.memory_line.c_str());
    }
    return 0;
}
