#pragma once
// A game of tests/frame/games run by the player in a window of a given
// size, and the screenshot it wrote (QZ_SHOT).

#include <cstdint>
#include <optional>
#include <string>

#include "support/paths.h"
#include "support/player_run.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace qz::test {

// The player on games/`game` in a width × height window.
inline PlayerOptions shot_options(const std::string& game, uint32_t width, uint32_t height) {
    PlayerOptions options;
    options.args = {source_dir() + "/tests/frame/games/" + game, "--lib=" + source_dir() + "/lib",
                    "--rect=0,0," + std::to_string(width) + "," + std::to_string(height)};
    return options;
}

struct Shot {
    PlayerRun run;
    std::optional<Image> image;  // none when the player wrote no readable shot
};

// Runs the player with its shot written into a folder of its own.
inline Shot shoot(PlayerOptions options) {
    const TempDir dir;
    const std::string path = dir.path() + "/shot.png";
    options.env["QZ_SHOT"] = path;
    Shot shot{run_player(options), std::nullopt};
    shot.image = read_png(path);
    return shot;
}

}  // namespace qz::test
