#pragma once
// The small games of tests/games and the options that run one in the real
// player with the project's library folder and no switches of the caller's.

#include <map>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/player_run.h"

namespace qz::test {

inline std::string game(const std::string& name) { return source_dir() + "/tests/games/" + name; }

inline PlayerOptions options_for(const std::string& game_path, std::map<std::string, std::string> env = {}) {
    PlayerOptions options;
    options.args = {game_path, "--lib=" + source_dir() + "/lib"};
    options.env = std::move(env);
    return options;
}

// The game's lines ("[игра] ..." on standard output) without that prefix.
inline std::vector<std::string> game_lines(const PlayerRun& run) {
    const std::string prefix = "[игра] ";
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(run.out)) {
        if (line.starts_with(prefix)) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

}  // namespace qz::test
