// Strokes on a 480 × 300 canvas redrawn whole every frame (no damage
// rectangles, no GPU heads-up display), the scene moving a pixel a frame:
// the milliseconds of the whole QZN.c2d call per frame, median of 300
// frames after 30 to warm up, for four scenes of everyday strokes; and
// the seconds of one frame of wide dashed strokes (width 250, dashes of a
// fraction of a pixel), median of 3. Beside each, the figures measured on
// this machine for the same scenes: with every stroke anti-aliased
// coarsely as it is (the way before dashed strokes were kept from writing
// past cairo's row of spans: unsafe for the wide dashed strokes, not
// measured there), with strokes anti-aliased finely wherever their outline
// could be 64 pixels wide (the way that kept them from it, before the
// marker), and by headless Chromium's software canvas
// (bench/canvas_stroke_chromium.js, median of 3 runs).
// Then single costly strokes, each on a canvas of its own size (wide
// strokes under small clips, a grid as one path, strokes thousands of
// pixels wide with fine dashes): the milliseconds of one frame, median of
// 21 runs (3 on 4096 x 4096), beside the figures measured for the same
// frame before strokes were cut to what their clip shows and fine dashes
// to the runs they make, and by Chromium, and the most times Chromium's
// that the frame may take.
//   canvas_stroke_bench --batches
// prints those frames' batches, one JSON object a line, for
// canvas_stroke_chromium.js.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "canvas_stroke_scenes.h"

namespace {

constexpr uint32_t canvas_id = 1;
constexpr int warm_up = 30;
constexpr int timed = 300;

void redraw_whole(qz::NativeState& native) {
    native.partial_allowed = false;
    native.gpu_hud_allowed = false;
}

double scene_ms(const qz::bench::StrokeScene& scene) {
    qz::NativeState native;
    redraw_whole(native);
    std::vector<double> ms;
    for (int frame = 0; frame < warm_up + timed; ++frame) {
        const std::string batch = scene.batch(frame);
        const auto start = std::chrono::steady_clock::now();
        qz::render_canvas(native, canvas_id, qz::bench::stroke_scene_width, qz::bench::stroke_scene_height, batch);
        if (frame >= warm_up) ms.push_back(qz::bench::ms_since(start));
    }
    return qz::bench::median(ms);
}

double frame_ms(const std::string& batch) {
    std::vector<double> ms;
    for (int run = 0; run < 3; ++run) {
        qz::NativeState native;
        redraw_whole(native);
        const auto start = std::chrono::steady_clock::now();
        qz::render_canvas(native, canvas_id, qz::bench::stroke_scene_width, qz::bench::stroke_scene_height, batch);
        ms.push_back(qz::bench::ms_since(start));
    }
    return qz::bench::median(ms);
}

// Measured on this machine, medians of 3 runs; 0 where not measured.
struct Recorded {
    double coarse;    // every stroke coarsely as it is
    double fine;      // finely where the outline could be 64 px wide
    double chromium;  // Chromium's software canvas
};
constexpr Recorded recorded_scenes[] = {{2.87, 5.04, 3.90}, {0.32, 0.88, 0.60}, {1.40, 2.52, 2.10}, {0.93, 2.74, 2.10}};
constexpr Recorded recorded_wide[] = {{0, 440, 160}, {0, 870, 310}, {0, 1720, 610}, {0, 5630, 1370}};

// Measured on this machine for the costly strokes, in one run with the
// figures of `now` (milliseconds); the bound is in times Chromium's.
struct RecordedCostly {
    double before;
    double chromium;
    double bound;
};
constexpr RecordedCostly recorded_costly[] = {
    {1.76, 0.26, 3},       {2.72, 0.24, 3},       {1.84, 0.19, 3},       {3.25, 0.33, 3},      {3.06, 1.28, 3},
    {0.22, 0.05, 3},       {0.43, 0.47, 1.5},     {48370, 469.1, 10},    {226306, 262.6, 10},  {9901, 143.1, 10},
    {38287, 667.2, 10},    {17059, 337.2, 10},    {2162, 54.4, 10},      {12387, 407.6, 10},
};

double costly_ms(const qz::bench::CostlyStroke& stroke) {
    qz::NativeState native;
    redraw_whole(native);
    // The canvas is made before the runs.
    qz::render_canvas(native, canvas_id, stroke.width, stroke.height, qz::bench::cleared(stroke.width, stroke.height) + "]");
    std::vector<double> ms;
    for (int run = 0; run < stroke.runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        qz::render_canvas(native, canvas_id, stroke.width, stroke.height, stroke.batch);
        ms.push_back(qz::bench::ms_since(start));
    }
    return qz::bench::median(ms);
}

// A JSON string's text.
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c != 0; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
    return out + "\"";
}

// A recorded figure, or a dash where none was measured.
std::string figure(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms);
    return ms > 0 ? text : "-";
}

void print(const char* name, double now, const Recorded& r) {
    std::printf("  %-48s %8.2f %8s %8s %8s %6s\n", name, now, figure(r.coarse).c_str(), figure(r.fine).c_str(),
                figure(r.chromium).c_str(), figure(r.chromium > 0 ? now / r.chromium : 0).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const auto& costly = qz::bench::costly_strokes();
    static_assert(std::size(recorded_costly) == 14);
    if (argc > 1 && std::string(argv[1]) == "--batches") {
        for (const qz::bench::CostlyStroke& stroke : costly) {
            std::printf("{\"name\":%s,\"width\":%d,\"height\":%d,\"runs\":%d,\"batch\":%s}\n", quoted(stroke.name).c_str(),
                        stroke.width, stroke.height, stroke.runs, stroke.batch.c_str());
        }
        return 0;
    }
    std::printf("strokes, 480x300 redrawn whole every frame: c2d ms per frame, median of %d\n", timed);
    std::printf("  %-48s %8s %8s %8s %8s %6s\n", "scene", "now", "coarse", "fine", "Chromium", "ratio");
    const auto& scenes = qz::bench::stroke_scenes();
    for (size_t i = 0; i < scenes.size(); ++i) print(scenes[i].name, scene_ms(scenes[i]), recorded_scenes[i]);
    std::printf("wide dashed strokes, width 250: ms for one frame\n");
    const int counts[] = {8, 16, 32};
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = std::to_string(counts[i]) + " lines of 400 px, [0.25,0.25,0.1], square caps";
        print(name.c_str(), frame_ms(qz::bench::wide_dashed_lines(counts[i])), recorded_wide[i]);
    }
    print("a 400-point polyline, dash [3,2,1]", frame_ms(qz::bench::wide_dashed_polyline()), recorded_wide[3]);
    std::printf("costly strokes: ms for one frame\n");
    std::printf("  %-52s %9s %9s %9s %6s %6s\n", "stroke", "now", "before", "Chromium", "ratio", "bound");
    for (size_t i = 0; i < costly.size(); ++i) {
        const RecordedCostly& r = recorded_costly[i];
        const double now = costly_ms(costly[i]);
        std::printf("  %-52s %9.2f %9s %9s %6s %6.1f\n", costly[i].name, now, figure(r.before).c_str(),
                    figure(r.chromium).c_str(), figure(r.chromium > 0 ? now / r.chromium : 0).c_str(), r.bound);
    }
    return 0;
}
