/*
 * Builds canvas command batches as JSON-array text for the stroke benchmarks. Each scene function
 * starts from a cleared() prefix, appends comma-led commands and closes the outer array with "]".
 * stroke_scenes() lists four scenes whose coordinates shift with the frame number.
 * costly_strokes() lists fixed batches, each with its own canvas size and run count. Both lists
 * are function-local statics built on the first call and returned by reference.
 */
#pragma once
// The stroke scenes of canvas_stroke_bench.cpp as canvas batches, one per
// frame; bench/canvas_stroke_chromium.js draws the same scenes.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace qz::bench {

// cleared() and the wide_dashed_* batches write 480 and 300 literally rather than using these
// constants, so a size change must be made in both places.
constexpr int stroke_scene_width = 480;
constexpr int stroke_scene_height = 300;

// batch returns one frame's complete command array; the frame number only moves coordinates, so
// every frame has the same number of commands.
struct StrokeScene {
    const char* name;
    std::string (*batch)(int frame);
};

// Fixed three decimals keep the text identical for identical values; for example, num(24) gives
// "24.000" and num(-0.0004) gives "-0.000".
inline std::string num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Returns an unterminated array beginning with "[["; callers append commands that each start with
// a comma and then close it with "]".
inline std::string cleared() { return R"([["cr",0,0,480,300],["ss","#204080"])"; }

// 200 dashed lines [4,3] of width 3 and 150 px, moving a pixel a frame.
inline std::string dashed_lines(int frame) {
    std::string text = cleared() + R"(,["lw",3],["ld",[4,3]])";
    for (int i = 0; i < 200; ++i) {
        // The angle step of 2.399 rad spreads the directions, and the modulo keeps start points on
        // the canvas; for example, i = 3 starts at x = 111 + frame % 7, y = 159, so the shift
        // cycles through 0 to 6 px.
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
        // x runs from 10 to 469.9 (10 + 63 × 7.3) plus frame % 5, and y stays within 150 ± 120, so
        // the line crosses the whole canvas.
        const double x = 10 + i * 7.3 + frame % 5, y = 150 + 120 * std::sin(i * 0.9 + frame * 0.05) * std::cos(i * 0.21);
        // The first point opens the path and every later one extends it, so the 64 points form a
        // single polyline.
        text += std::string(i == 0 ? R"(,["m",)" : R"(,["l",)") + num(x) + "," + num(y) + "]";
    }
    // A single stroke closes the whole polyline, and the final "]" closes the outer array.
    return text + R"(,["s"]])";
}

// 50 dashed circles of width 3.
inline std::string dashed_circles(int frame) {
    std::string text = cleared() + R"(,["lw",3],["ld",[4,3]])";
    for (int i = 0; i < 50; ++i) {
        // The circles sit ten to a row in five rows; for example, i = 13 is centred at (168 +
        // frame % 3, 90) with radius 31, and each one sweeps from 0 to 2π.
        text += R"(,["bp"],["a",)" + num((i % 10) * 48 + 24 + frame % 3) + "," + num((i / 10) * 60 + 30) + "," +
                num(18 + i % 15) + R"(,0,6.283185307179586,false],["s"])";
    }
    return text + "]";
}

// A solid polyline of 1,000 points, width 2: a line graph.
inline std::string solid_polyline(int frame) {
    std::string text = cleared() + R"(,["lw",2],["bp"])";
    for (int i = 0; i < 1000; ++i) {
        // x = i × 0.48 spans 0 to 479.52, the canvas width; y rides a slow wave of amplitude 100
        // plus a fast one of amplitude 20, offset by frame % 3.
        const double x = i * 0.48, y = 150 + 100 * std::sin(i * 0.05 + frame * 0.02) + 20 * std::sin(i * 0.7) + frame % 3;
        text += std::string(i == 0 ? R"(,["m",)" : R"(,["l",)") + num(x) + "," + num(y) + "]";
    }
    return text + R"(,["s"]])";
}

// canvas_strokes_bench indexes this list by the same position as its own scene table, so the order
// of the entries must match it.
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
    // The raw string needs the x delimiter because the rgba(...) value contains `)"`, which would
    // end a plain R"( literal.
    std::string text = R"x([["cr",0,0,480,300],["ss","rgba(32,64,128,0.5)"],["lw",250],["lc","square"],["ld",[0.25,0.25,0.1]])x";
    for (int i = 0; i < count; ++i) {
        // Every line passes through the centre (240, 150) and is 400 px long; its angle grows by
        // 0.7 rad per line, starting at 0.3.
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
        // Stepping by 97 and 61 modulo 440 and 260 scatters the points over x 20 to 459 and y 20
        // to 279; for example, i = 1 gives (117, 81).
        const double x = 20 + (i * 97) % 440, y = 20 + (i * 61) % 260;
        text += std::string(i == 0 ? R"(,["m",)" : R"(,["l",)") + num(x) + "," + num(y) + "]";
    }
    return text + R"(,["s"]])";
}

// One frame of a costly stroke on a canvas of its own size, drawn `runs`
// times over (each run clears the canvas first).
struct CostlyStroke {
    const char* name;
    // The canvas size this batch is drawn on; it matches the size written into the batch's own
    // cleared() prefix.
    int width, height;
    // How many times the batch is drawn: 21 for the smaller canvases and 3 for the 4096-pixel
    // ones.
    int runs;
    std::string batch;
};

// Unlike cleared(), this prefix sets no stroke style, so each batch built on it sets its own.
inline std::string cleared(int width, int height) {
    return R"x([["cr",0,0,)x" + std::to_string(width) + "," + std::to_string(height) + "]";
}

// A polyline of 12 points across 960 x 640, width 300, dash [20,10],
// under the 50 x 50 clip at (x, y).
inline std::string wide_polyline_under_small_clip(double x, double y) {
    // The clip rectangle gets a path of its own, and a new path is begun afterwards so the
    // polyline does not include the rectangle.
    std::string text = cleared(960, 640) + R"x(,["sv"],["bp"],["r",)x" + num(x) + "," + num(y) +
                       R"x(,50,50],["clip"],["ss","rgba(40,80,160,0.8)"],["lw",300],["ld",[20,10]],["bp"])x";
    const double ys[] = {320, 560.89, 448.88, 148.06, 99.14, 373.78, 569.64, 399.77, 113.04, 129.5, 425.04, 566.69};
    // x = 20 + i × 84.5 runs from 20 to 949.5, so the 12 points cover the 960-px width at the
    // fixed heights in ys.
    for (int i = 0; i < 12; ++i) text += std::string(i == 0 ? R"x(,["m",)x" : R"x(,["l",)x") + num(20 + i * 84.5) + "," + num(ys[i]) + "]";
    return text + R"x(,["s"],["rs"]])x";
}

// A 4-point stroke across 320 x 200, width 500, under a rectangle off
// whole pixels; `style` sets its caps, joins and dashes.
inline std::string wide_stroke_under_rectangle(const std::string& style) {
    // style is spliced in after the line width and before the path, so it must begin with a comma;
    // passing only dashes leaves the caps at their default.
    return cleared(320, 200) + R"x(,["sv"],["bp"],["r",10.5,12.25,290.25,178.25],["clip"],["ss","rgba(200,220,255,0.7)"],["lw",500])x" +
           style + R"x(,["bp"],["m",30.5,40.2],["l",250.7,160.1],["l",90.3,180.9],["l",300.2,20.4],["s"],["rs"]])x";
}

// A tile map's grid as one path: 30 columns and 20 rows of lines 1 px wide
// on half pixels across 960 x 640.
inline std::string grid_path() {
    std::string text = cleared(960, 640) + R"x(,["ss","#405060"],["lw",1],["bp"])x";
    // The 30 vertical lines sit at x = 16.5, 48.5, …, 944.5, on half pixels.
    for (int i = 0; i < 30; ++i) text += R"x(,["m",)x" + num(16.5 + 32 * i) + R"x(,0],["l",)x" + num(16.5 + 32 * i) + ",640]";
    // The 20 horizontal lines run from y = 16.5 to 624.5; together with the verticals they make
    // the 50 lines of one path.
    for (int i = 0; i < 20; ++i) text += R"x(,["m",0,)x" + num(16.5 + 32 * i) + R"x(],["l",960,)x" + num(16.5 + 32 * i) + "]";
    return text + R"x(,["s"]])x";
}

// An 11-point stroke over 4096 x 4096, width 8500, round caps and joins,
// dashes [2.65, 0.0022, 7.68, 1.74]; `clip` goes before it.
inline std::string huge_round_dashes(const std::string& clip) {
    // clip is inserted right after the opening command and before the stroke; an empty string
    // leaves the stroke unclipped, and a non-empty one must begin with a comma. Some points lie
    // outside the canvas, at negative x or beyond 4096.
    return cleared(4096, 4096) + R"x(,["sv"])x" + clip +
           R"x(,["ss","rgba(40,90,200,0.6)"],["lw",8500],["lc","round"],["lj","round"],["ld",[2.65,0.0022,7.68,1.74]],["bp"],)x"
           R"x(["m",2627.64,3186.4],["l",3437.41,4129.52],["l",3177.52,4034.93],["l",-163.68,1888.43],["l",4133.78,2750.18],)x"
           R"x(["l",3934.23,232.07],["l",1904.62,858.89],["l",2255.68,2397.52],["l",-238.36,718.63],["l",1013.57,4006.82],)x"
           R"x(["l",3298.91,450.14],["s"],["rs"]])x";
}

// Random strokes of widths 120 and 250 and fine dashes under clips, scaled
// by 12.8 over 4096 x 4096.
inline std::string scaled_random_stroke(const char* commands) { return cleared(4096, 4096) + R"x(,["sv"],)x" + commands + R"x(,["rs"]])x"; }

// The batches are built once on the first call. Some pairs differ only in their clip offset, for
// example (700.5, 40.25) against (700, 40), to compare clips off and on whole pixels.
inline const std::vector<CostlyStroke>& costly_strokes() {
    static const std::vector<CostlyStroke> strokes = {
        {"polyline w300 [20,10] under 50x50 off whole px", 960, 640, 21, wide_polyline_under_small_clip(700.5, 40.25)},
        {"polyline w300 [20,10] under 50x50 on whole px", 960, 640, 21, wide_polyline_under_small_clip(700, 40)},
        {"w500 square caps [4,3] under a rectangle", 320, 200, 21, wide_stroke_under_rectangle(R"x(,["lc","square"],["ld",[4,3]])x")},
        {"w500 round caps and joins [4,3] under it", 320, 200, 21,
         wide_stroke_under_rectangle(R"x(,["lc","round"],["lj","round"],["ld",[4,3]])x")},
        {"w500 flat caps [4,3] under it", 320, 200, 21, wide_stroke_under_rectangle(R"x(,["ld",[4,3]])x")},
        {"w500 solid, round joins, under it", 320, 200, 21, wide_stroke_under_rectangle(R"x(,["lj","round"])x")},
        {"a grid of 50 lines 1 px wide as one path", 960, 640, 21, grid_path()},
        {"w8500 round [2.65,0.0022,7.68,1.74] on 4096^2", 4096, 4096, 3, huge_round_dashes("")},
        {"the same under three rectangles", 4096, 4096, 3,
         huge_round_dashes(R"x(,["bp"],["r",100.5,200.25,1500,900.5],["r",1800.25,1500,1200.75,1400],["r",300,2600.5,2000.5,1000],["clip"])x")},
        {"arc r4096 w10000 [0.25,0.25,0.1] under a 4-px strip", 200, 4096, 3,
         cleared(200, 4096) + R"x(,["sv"],["bp"],["r",98.3,0,4,4096],["clip"],["ss","rgba(40,90,200,0.6)"],["lw",10000],)x"
                              R"x(["ld",[0.25,0.25,0.1]],["bp"],["a",100,2048,4096,0,1,false],["s"],["rs"]])x"},
        {"random: polyline and curve w120 under a circle", 4096, 4096, 3,
         scaled_random_stroke(
             R"x(["tf",12.8,0,0,12.8,0,0],["bp"],["a",160,100,95.5,0,6.283,false],["clip"],["x",0.7,0,0,1.3,10,0],)x"
             R"x(["ss","rgba(200,220,255,0.7)"],["lw",120],["lc","round"],["lj","bevel"],["ld",[0.25,0.25,0.1]],["bp"],)x"
             R"x(["m",258.274,95.549],["l",89.187,165.837],["l",279.184,113.682],["l",162.648,125.478],["l",126.401,150.805],)x"
             R"x(["s"],["bp"],["m",15.357,186.831],["b",199.445,15.075,262.528,145.19,290.449,38.281],["cp"],["s"])x")},
        {"random: closed curve w120 miter under 2 rectangles", 4096, 4096, 3,
         scaled_random_stroke(
             R"x(["tf",12.8,0,0,12.8,0,0],["bp"],["r",4.5,20,145.75,160.5],["r",160.5,8.75,155.5,141.25],["clip"],)x"
             R"x(["x",2,0,0,2,-40,-20],["ss","rgba(200,220,255,0.7)"],["lw",120],["lc","round"],["lj","miter"],)x"
             R"x(["ld",[0.1,0.3]],["bp"],["m",3.812,5.606],["b",112.25,71.835,293.646,176.639,243.699,87.286],["cp"],["s"],)x"
             R"x(["bp"],["m",18.447,158.513],["l",266.841,159.054],["s"])x")},
        {"random: square-capped polyline w250 under 3 rects", 4096, 4096, 3,
         scaled_random_stroke(
             R"x(["tf",12.8,0,0,12.8,0,0],["bp"],["r",4,20,96,160],["r",110,8,90,142],["r",210.5,30,105.5,166],["clip"],)x"
             R"x(["x",2,0,0,2,-40,-20],["ss","rgba(200,220,255,0.7)"],["lw",250],["lc","square"],["lj","bevel"],)x"
             R"x(["ld",[0.1,0.3]],["bp"],["m",117.399,92.224],["l",86.135,-7.712],["l",180.672,202.721],)x"
             R"x(["l",111.925,108.36],["l",117.638,87.416],["l",293.378,57.855],["s"])x")},
        {"random: closed curve w250 round under 3 rects", 4096, 4096, 3,
         scaled_random_stroke(
             R"x(["tf",12.8,0,0,12.8,0,0],["bp"],["r",4,20,96,160],["r",110,8,90,142],["r",210.5,30,105.5,166],["clip"],)x"
             R"x(["x",0.8,0.6,-0.6,0.8,90,-40],["ss","rgba(200,220,255,0.7)"],["lw",250],["lc","round"],["lj","round"],)x"
             R"x(["ld",[0.25,0.25,0.1]],["bp"],["m",17.897,109.712],["b",222.598,139.841,26.979,145.56,184.24,14.232],["cp"],["s"])x")},
    };
    return strokes;
}

}  // namespace qz::bench
