#pragma once
// Runs the built player as a child process for a benchmark and measures it:
// the wall time until it exits and the CPU time of its threads.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/paths.h"

extern char** environ;

namespace qz::bench {

struct PlayerCost {
    bool ok = false;  // started and exited with code 0
    double wall_s = 0;
    double cpu_s = 0;
};

// The built player with these arguments, in this process's
// environment less the entries that start with one of `removed` ("NAME="
// for one variable, "QZ_" for all of the player's), plus `extra` entries
// ("NAME=value").
inline PlayerCost run_player(std::vector<std::string> args, const std::vector<std::string>& extra,
                             const std::vector<std::string>& removed = {}) {
    std::string player = test::player_path();
    std::vector<char*> argv = {player.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool drop = false;
        for (const std::string& prefix : removed) drop = drop || entry.starts_with(prefix);
        if (!drop) env_text.push_back(entry);
    }
    env_text.insert(env_text.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, player.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return {};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    auto seconds = [](timeval tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; };
    PlayerCost cost;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    cost.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return cost;
}

}  // namespace qz::bench
