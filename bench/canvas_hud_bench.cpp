// A canvas HUD frame at 1280 × 720 as a game's recorder sends it: a clear,
// 200 filled rectangles each of an rgb() colour, 50 stroked arcs of width
// 3, 20 drawImage of a 64 × 64 canvas, one linear-gradient bar of
// 1280 × 40 and 100 fillText in 16px sans-serif (labels, ten of them with
// the frame's score). Two kinds of frame: the typical one, where only the
// scores change, and one where every rectangle and image also moves.
//
// Each kind is drawn three ways: full redraw (QZ_NOPARTIAL), incremental
// (damage rectangles), and the GPU heads-up display (the canvas shown as a
// screen layer; its batch recorded as pictures). Prints the milliseconds
// of the whole QZN.c2d call per frame (parse, dry run, raster or
// recording) and, with a display, of the renderer's layer step (texture
// rows or the heads-up display's atlas and instances).
// bench/canvas_hud_chromium.js draws the moving frame in headless Chromium.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "gpu/device.h"
#include "script/script_runtime.h"
#include "bench_figures.h"

namespace {

constexpr uint32_t sprite_id = 2;
constexpr uint32_t hud_id = 1;
constexpr int warm_up = 30;
constexpr int timed = 300;

// The frame's batch. `moving`: rectangles change colour and place and
// images move in every frame; otherwise only the scores change.
std::string hud_batch(int frame, bool moving) {
    const int f = moving ? frame : 0;
    std::string text = R"([["cr",0,0,1280,720])";
    auto number = [](double value) { return std::to_string(value); };
    for (int i = 0; i < 200; ++i) {
        const int r = (i * 37 + f) % 256, g = (i * 91) % 256, b = (i * 53 + 2 * f) % 256;
        text += R"(,["fs","rgb()" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) +
                R"x()"],["fr",)x" + number((i % 20) * 62 + 4 + f % 7) + "," + number((i / 20) * 60 + 10) +
                ",48,40]";
    }
    text += R"(,["ss","#ffffff"],["lw",3])";
    for (int i = 0; i < 50; ++i) {
        text += R"(,["bp"],["a",)" + number((i % 10) * 120 + 60) + "," + number((i / 10) * 90 + 60) + "," +
                number(20 + i % 15) + R"(,0,6.283185307179586,false],["s"])";
    }
    for (int i = 0; i < 20; ++i) {
        text += R"(,["di",)" + std::to_string(sprite_id) + ",0,0,64,64," + number(i * 62 + f % 5) + ",600,64,64]";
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

struct Way {
    const char* name;
    bool partial;
    bool gpu_hud;
};

struct Figures {
    double c2d_ms = 0;
    double layer_ms = 0;  // the renderer's layer step; 0 without a renderer
    uint64_t partial = 0;
    bool deferred = false;
};

Figures run(const Way& way, bool moving, qz::Renderer* renderer) {
    qz::NativeState native;
    native.partial_allowed = way.partial;
    native.gpu_hud_allowed = way.gpu_hud;
    qz::render_canvas(native, sprite_id, 64, 64,
                      R"([["fs","#ffcc00"],["bp"],["a",32,32,28,0,6.283185307179586,false],["f","nonzero"]])");
    std::vector<std::string> batches;
    for (int frame = 0; frame < warm_up + timed; ++frame) batches.push_back(hud_batch(frame, moving));
    std::vector<float> head(qz::frame_header_floats, 0.0f);
    std::vector<float> layers(qz::layers_floats, 0.0f);
    const float layer[] = {static_cast<float>(hud_id), 0, 0, 1280, 720, 1};
    layers[0] = 1;
    std::copy(std::begin(layer), std::end(layer), layers.begin() + 1);
    if (renderer != nullptr) renderer->drop_texture(hud_id);
    if (renderer != nullptr) renderer->drop_texture(sprite_id);

    std::vector<double> c2d, layer_step;
    Figures figures;
    for (int frame = 0; frame < warm_up + timed; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        qz::render_canvas(native, hud_id, 1280, 720, batches[static_cast<size_t>(frame)]);
        const double ms = qz::bench::ms_since(start);
        double step = 0;
        if (renderer != nullptr) {
            const double before = renderer->layer_upload_ms;
            (void)renderer->render_frame(head, {}, layers, {}, native, 1.0f);
            step = renderer->layer_upload_ms - before;
        } else if (way.gpu_hud) {
            native.canvas_table.at(hud_id).layer_age = 3;  // shown, as a renderer would mark it
        }
        if (frame >= warm_up) {
            c2d.push_back(ms);
            layer_step.push_back(step);
        }
    }
    figures.c2d_ms = qz::bench::median(c2d);
    figures.layer_ms = qz::bench::median(layer_step);
    figures.partial = native.canvas_stats.at(qz::CanvasStatsKey{hud_id, 1280, 720}).partial;
    figures.deferred = native.canvas_table.at(hud_id).hud_ops.has_value();
    return figures;
}

}  // namespace

// With arguments WAY KIND (0 to 2, 0 typical or 1 moving) only that run,
// for profiling.
int main(int argc, char** argv) {
    // The renderer off screen, when there is a display: the layer step
    // without presentation.
    std::unique_ptr<qz::Renderer> renderer;
    SDL_Window* window = nullptr;
    setenv("QZ_OFFSCREEN", "1", 1);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        qz::gpu::set_window_gl_attributes();
        window = SDL_CreateWindow("hud", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window != nullptr) {
            auto created = qz::Renderer::create(window, false);
            if (created) renderer = std::move(created).value();
        }
    }
    if (!renderer) std::printf("no display: the renderer's layer step is not measured\n");

    const Way ways[] = {{"full redraw", false, false}, {"incremental", true, false}, {"GPU HUD", true, true}};
    if (argc == 3) {
        const Way& way = ways[std::clamp(std::atoi(argv[1]), 0, 2)];
        const Figures f = run(way, std::atoi(argv[2]) != 0, renderer.get());
        std::printf("%s: c2d %.2f ms median, layer step %.2f ms\n", way.name, f.c2d_ms, f.layer_ms);
        return 0;
    }
    for (const bool moving : {false, true}) {
        std::printf("canvas HUD frame 1280x720 (clear, 200 rects, 50 arcs, 20 images, 1 gradient bar, 100 texts), %s:\n",
                    moving ? "everything moves" : "only the 10 scores change");
        for (const Way& way : ways) {
            const Figures f = run(way, moving, renderer.get());
            std::printf("  %-12s c2d %.2f ms median, layer step %.2f ms; %llu of %d partial%s\n", way.name, f.c2d_ms,
                        f.layer_ms, static_cast<unsigned long long>(f.partial), warm_up + timed,
                        f.deferred ? ", drawn by the GPU" : "");
        }
    }
    renderer.reset();
    if (window != nullptr) SDL_DestroyWindow(window);
    return 0;
}
