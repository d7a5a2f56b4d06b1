// A canvas HUD frame at 1280 × 720 as a game's recorder sends it: a clear,
// 200 filled rectangles each of a new rgb() colour, 50 stroked arcs of width
// 3, 20 drawImage of a 64 × 64 canvas, one linear-gradient bar of
// 1280 × 40 and 100 fillText in 16px sans-serif (labels, ten of them with
// the frame's score). Prints the milliseconds of the whole QZN.c2d call per frame
// (parse, dry run, raster). bench/canvas_hud_chromium.js draws the same
// frame in headless Chromium for comparison.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"

namespace {

constexpr uint32_t sprite_id = 2;
constexpr uint32_t hud_id = 1;

// The frame's batch; `frame` moves things so that no two frames are equal.
std::string hud_batch(int frame) {
    std::string text = R"([["cr",0,0,1280,720])";
    auto number = [](double value) { return std::to_string(value); };
    for (int i = 0; i < 200; ++i) {
        const int r = (i * 37 + frame) % 256, g = (i * 91) % 256, b = (i * 53 + 2 * frame) % 256;
        text += R"(,["fs","rgb()" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) +
                R"x()"],["fr",)x" + number((i % 20) * 62 + 4 + frame % 7) + "," + number((i / 20) * 60 + 10) +
                ",48,40]";
    }
    text += R"(,["ss","#ffffff"],["lw",3])";
    for (int i = 0; i < 50; ++i) {
        text += R"(,["bp"],["a",)" + number((i % 10) * 120 + 60) + "," + number((i / 10) * 90 + 60) + "," +
                number(20 + i % 15) + R"(,0,6.283185307179586,false],["s"])";
    }
    for (int i = 0; i < 20; ++i) {
        text += R"(,["di",)" + std::to_string(sprite_id) + ",0,0,64,64," + number(i * 62 + frame % 5) + ",600,64,64]";
    }
    text += R"(,["fs",{"g":"l","x0":0,"y0":0,"x1":1280,"y1":0,"stops":[[0,"#203040"],[1,"#80a0c0"]]}],["fr",0,680,1280,40])";
    static const char* text_colours[] = {"#ffffff", "#ffd700", "rgba(0,0,0,0.6)", "#7fff7f"};
    text += R"(,["ft","16px sans-serif"])";
    for (int i = 0; i < 100; ++i) {
        const std::string label = i < 10 ? "Score " + std::to_string(frame * 100 + i) : "Label " + std::to_string(i) + ": 12,345";
        text += R"(,["fs",")" + std::string(text_colours[i % 4]) + R"("],["ftx",")" + label + "\"," +
                number((i % 5) * 250 + 20) + "," + number((i / 5) * 34 + 30) + "]";
    }
    return text + "]";
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    using Clock = std::chrono::steady_clock;
    qz::NativeState native;
    qz::render_canvas(native, sprite_id, 64, 64,
                      R"([["fs","#ffcc00"],["bp"],["a",32,32,28,0,6.283185307179586,false],["f","nonzero"]])");
    // One batch per frame: the scores are new texts in every frame.
    std::vector<std::string> batches;
    for (int frame = 0; frame < 330; ++frame) batches.push_back(hud_batch(frame));
    for (int frame = 0; frame < 30; ++frame) qz::render_canvas(native, hud_id, 1280, 720, batches[static_cast<size_t>(frame)]);

    std::vector<double> ms;
    for (int frame = 30; frame < 330; ++frame) {
        const auto start = Clock::now();
        qz::render_canvas(native, hud_id, 1280, 720, batches[static_cast<size_t>(frame)]);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::vector<std::pair<double, std::string>> ops;
    for (const auto& [name, total] : native.command_ms) ops.emplace_back(total / 330, name);
    std::sort(ops.rbegin(), ops.rend());
    std::printf("per frame by op (ms):");
    for (const auto& [total, name] : ops) std::printf(" %s %.3f", name.c_str(), total);
    std::printf("\n");
    std::printf("canvas HUD frame 1280x720 (clear, 200 rects, 50 arcs, 20 images, 1 gradient bar, 100 texts; %zu bytes): "
                "%.2f ms median, %.2f ms best\n",
                batches[0].size(), median(ms), *std::min_element(ms.begin(), ms.end()));
    return 0;
}
