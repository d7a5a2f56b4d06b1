#pragma once
// The stroke scenes of canvas_stroke_bench.cpp as canvas batches, one per
// frame; bench/canvas_stroke_chromium.js draws the same scenes.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace qz::bench {

constexpr int stroke_scene_width = 480;
constexpr int stroke_scene_height = 300;

struct StrokeScene {
    const char* name;
    std::string (*batch)(int frame);
};

inline std::string num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

inline std::string cleared() { return R"([["cr",0,0,480,300],["ss","#204080"])"; }

// 200 dashed lines [4,3] of width 3 and 150 px, moving a pixel a frame.
inline std::string dashed_lines(int frame) {
    std::string text = cleared() + R"(,["lw",3],["ld",[4,3]])";
    for (int i = 0; i < 200; ++i) {
        const double a = i * 2.399, x = (i * 37) % 480 + frame % 7, y = (i * 53) % 300;
        text += R"(,["bp"],["m",)" + num(x) + "," + num(y) + R"(],["l",)" + num(x + 150 * std::cos(a)) + "," +
                num(y + 150 * std::sin(a)) + R"(],["s"])";
    }
    return text + "]";
}

// A dashed polyline of 64 points, width 3.
inline std::string dashed_polyline(int frame) {
    std::string text = cleared() + R"(,["lw",3],["ld",[4,3]],["bp"])";
    for (int i = 0; i < 64; ++i) {
        const double x = 10 + i * 7.3 + frame % 5, y = 150 + 120 * std::sin(i * 0.9 + frame * 0.05) * std::cos(i * 0.21);
        text += std::string(i == 0 ? R"(,["m",)" : R"(,["l",)") + num(x) + "," + num(y) + "]";
    }
    return text + R"(,["s"]])";
}

// 50 dashed circles of width 3.
inline std::string dashed_circles(int frame) {
    std::string text = cleared() + R"(,["lw",3],["ld",[4,3]])";
    for (int i = 0; i < 50; ++i) {
        text += R"(,["bp"],["a",)" + num((i % 10) * 48 + 24 + frame % 3) + "," + num((i / 10) * 60 + 30) + "," +
                num(18 + i % 15) + R"(,0,6.283185307179586,false],["s"])";
    }
    return text + "]";
}

// A solid polyline of 1,000 points, width 2: a line graph.
inline std::string solid_polyline(int frame) {
    std::string text = cleared() + R"(,["lw",2],["bp"])";
    for (int i = 0; i < 1000; ++i) {
        const double x = i * 0.48, y = 150 + 100 * std::sin(i * 0.05 + frame * 0.02) + 20 * std::sin(i * 0.7) + frame % 3;
        text += std::string(i == 0 ? R"(,["m",)" : R"(,["l",)") + num(x) + "," + num(y) + "]";
    }
    return text + R"(,["s"]])";
}

inline const std::vector<StrokeScene>& stroke_scenes() {
    static const std::vector<StrokeScene> scenes = {
        {"200 dashed lines [4,3], width 3", dashed_lines},
        {"a 64-point dashed polyline, width 3", dashed_polyline},
        {"50 dashed circles, width 3", dashed_circles},
        {"a solid 1,000-point polyline, width 2", solid_polyline},
    };
    return scenes;
}

// `count` lines 400 px long, width 250, dash [0.25,0.25,0.1], square caps,
// each turned by another angle.
inline std::string wide_dashed_lines(int count) {
    std::string text = R"x([["cr",0,0,480,300],["ss","rgba(32,64,128,0.5)"],["lw",250],["lc","square"],["ld",[0.25,0.25,0.1]])x";
    for (int i = 0; i < count; ++i) {
        const double a = 0.3 + i * 0.7, cx = 240, cy = 150;
        text += R"(,["bp"],["m",)" + num(cx - 200 * std::cos(a)) + "," + num(cy - 200 * std::sin(a)) + R"(],["l",)" +
                num(cx + 200 * std::cos(a)) + "," + num(cy + 200 * std::sin(a)) + R"(],["s"])";
    }
    return text + "]";
}

// A polyline of 400 points spread over the canvas, width 250, dash [3,2,1].
inline std::string wide_dashed_polyline() {
    std::string text = R"x([["cr",0,0,480,300],["ss","rgba(32,64,128,0.5)"],["lw",250],["ld",[3,2,1]],["bp"])x";
    for (int i = 0; i < 400; ++i) {
        const double x = 20 + (i * 97) % 440, y = 20 + (i * 61) % 260;
        text += std::string(i == 0 ? R"(,["m",)" : R"(,["l",)") + num(x) + "," + num(y) + "]";
    }
    return text + R"(,["s"]])";
}

}  // namespace qz::bench
