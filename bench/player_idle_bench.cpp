// The real player idling on a minimal canvas game (bench/games/canvas_min.js,
// which draws once and then changes nothing): its CPU time and frame rate
// over 10 s after the first frame, and its memory 5 s after start-up: the
// unique resident set (private pages), the proportional one, and where the
// resident pages lie (the engine's library, the GL driver, other libraries,
// anonymous memory: the JS heap, malloc's arenas, driver buffers and ours).

#include <unistd.h>

#include <chrono>
#include <cstdio>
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

}  // namespace

int main() {
    constexpr double idle_seconds = 10;
    qz::test::PlayerOptions options;
    options.args = {"bench/games/canvas_min.js"};
    options.env = {{"QZ_SETTINGS", "{\"idle\":" + std::to_string(static_cast<int>(idle_seconds)) + "}"},
                   {"QZ_MEM", "1"}};
    qz::test::PlayerProcess player(options);
    if (!player.started() || !player.wait_for_output("bench: presented", 60)) return 1;
    const auto idle_start = Clock::now();
    const double cpu_start = cpu_seconds(player.pid());
    // The memory line of the fifth second comes first.
    player.pump(5.2);
    const Memory memory = memory_of(player.pid());
    player.pump(idle_seconds - 5.2 - 0.1);
    const double cpu_end = cpu_seconds(player.pid());
    const double wall = std::chrono::duration<double>(Clock::now() - idle_start).count();
    if (!player.wait_for_output("bench: idle", 30)) return 1;
    const qz::test::PlayerRun run = player.finish(30);
    const size_t at = run.out.find("bench: idle ");
    const double frames = std::atof(run.out.c_str() + at + 12);

    std::printf("minimal canvas game idling %.0f s: %.0f %% of a core, %.1f frames/s\n", idle_seconds,
                100 * (cpu_end - cpu_start) / wall, frames / idle_seconds);
    std::printf("memory after 5 s: unique resident %.0f MiB, proportional %.0f MiB, resident %.0f MiB\n",
                memory.uss_mib, memory.pss_mib, memory.rss_mib);
    for (const auto& [group, mib] : memory.private_by_group) std::printf("  private, %s: %.1f MiB\n", group.c_str(), mib);
    const size_t line = run.err.find("память 5 с:");
    if (line != std::string::npos) {
        std::printf("  the player's memory line: %s\n", run.err.substr(line, run.err.find('\n', line) - line).c_str());
    }
    return 0;
}
