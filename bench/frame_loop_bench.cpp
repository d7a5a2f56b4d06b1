// The player's own CPU time per frame for an empty game: script call, frame
// bookkeeping and the render of an empty scene (after the first frame an
// unchanged one, which keeps its image), without vertical sync: frames are
// paced to the display's rate. Two runs that differ only in their frame
// count cancel start-up out.

#include <cstdio>
#include <string>

#include "player_run.h"

namespace {

qz::bench::PlayerCost run_frames(int frames) {
    const std::string root = QZ_SOURCE_DIR;
    return qz::bench::run_player({root + "/bench/games/empty.js", "--lib=" + root + "/lib"},
                                 {"QZ_NOVSYNC=1", "QZ_SETTINGS={\"frames\":" + std::to_string(frames) + "}"});
}

}  // namespace

int main() {
    constexpr int frames = 600;
    run_frames(1);  // warms the shader cache
    const qz::bench::PlayerCost base = run_frames(1);
    const qz::bench::PlayerCost many = run_frames(frames + 1);
    std::printf("empty game: %.3f ms CPU per frame, %.3f ms wall per frame (%d frames, no vsync)\n",
                (many.cpu_s - base.cpu_s) * 1000 / frames, (many.wall_s - base.wall_s) * 1000 / frames, frames);
    return 0;
}
