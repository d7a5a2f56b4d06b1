// Text of a canvas HUD frame at 1280×720: a clear and 100 fillText calls in
// 16px sans-serif (labels and numbers in a few colours), run through the
// c2d path as one batch per frame. Three cases: every text already drawn in
// an earlier frame (a cache look-up and a blit each), ten of the hundred
// changing every frame (a score, a timer), and the first frame of a new
// font system (all hundred rasterized).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "bench_figures.h"

namespace {

using Clock = std::chrono::steady_clock;

// Frame `frame`'s batch; the first `changing` texts carry the frame number.
std::string hud_batch(int frame, int changing) {
    static const char* colours[] = {"#ffffff", "#ffd700", "rgba(0,0,0,0.6)", "#7fff7f"};
    std::string text = R"([["cr",0,0,1280,720],["ft","16px sans-serif"])";
    for (int i = 0; i < 100; ++i) {
        const int x = 20 + (i % 5) * 250;
        const int y = 30 + (i / 5) * 34;
        const std::string label = i < changing ? "Score " + std::to_string(frame * 100 + i)
                                               : "Label " + std::to_string(i) + ": 12,345";
        text += R"(,["fs",")" + std::string(colours[i % 4]) + R"("],["ftx",")" + label + "\"," +
                std::to_string(x) + "," + std::to_string(y) + "]";
    }
    return text + "]";
}

double frame_ms(qz::NativeState& native, const std::string& batch) {
    const auto start = Clock::now();
    qz::render_canvas(native, 1, 1280, 720, batch);
    return qz::bench::ms_since(start);
}

}  // namespace

int main() {
    qz::NativeState native;
    std::vector<double> cached, changing, first;
    for (int frame = 0; frame < 300; ++frame) {
        cached.push_back(frame_ms(native, hud_batch(0, 0)));
    }
    for (int frame = 1; frame <= 300; ++frame) changing.push_back(frame_ms(native, hud_batch(frame, 10)));
    for (int round = 0; round < 30; ++round) {
        native.sprite_cache.clear();
        native.measure_cache.clear();
        first.push_back(frame_ms(native, hud_batch(100000 + round, 100)));
    }
    std::printf("HUD text, 100 fillText in 16px sans-serif at 1280x720 (clear included):\n");
    std::printf("  all cached: %.2f ms per frame\n", qz::bench::median(cached));
    std::printf("  10 new texts per frame: %.2f ms per frame\n", qz::bench::median(changing));
    std::printf("  first frame, 100 new texts: %.2f ms\n", qz::bench::median(first));
    std::printf("  sprite cache after the run: %zu sprites, %.1f MB\n", native.sprite_cache.size(),
                static_cast<double>(native.sprite_cache.bytes()) / (1 << 20));
    return 0;
}
