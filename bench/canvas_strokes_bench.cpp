// The stroke scenes of canvas_stroke_bench as a game meets them: the real
// player runs bench/games/canvas_strokes.js (a 480 × 300 canvas on the
// page, cleared and stroked again every frame, redrawn whole:
// QZ_NOGPUHUD=1 QZ_NOPARTIAL=1) for 8 s, and its benchmark report's jsMs
// is read: the script's part of a frame, which holds the game recording
// its commands, the batch's JSON text, the native parse, fingerprints and
// raster. Rounds take the scenes in turn; medians of 3 rounds (or of the
// count given as the first argument). Further arguments name other builds
// of the player, run in turn with this one in every round, each in a
// column of its own (an older build's figures, interleaved).
//
// Beside them, Chromium's software canvas drawing the same game
// (bench/canvas_strokes_chromium.js): the game's frame and a one-pixel
// getImageData timed inside requestAnimationFrame, one frame every 1/60 s
// as a game runs it, which is what jsMs is compared with. Then the same
// frames back to back: this build's script runtime (no window) calling the
// game's frame in a loop, beside Chromium's frames in a loop, and the
// raster alone (canvas_stroke_bench's batches) back to back and 1/60 s
// apart. A frame that follows the last one at once finds the caches as it
// left them: on this machine, busy with other work, Chromium's looped
// frames are 1.1-2.2 times faster than its paced ones, and the player's
// batches 1.0-2.3 times, so a game's frame is measured against Chromium's
// frame taken the same way.
// When /usr/bin/chromium and playwright-core (build/node/chromium) are
// there, Chromium runs once in every round, after the player's runs, and
// its medians are printed; otherwise the figures measured here.
// Run under a display (xvfb-run) with a warm MESA_SHADER_CACHE_DIR.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "canvas/canvas_runner.h"
#include "canvas/native_state.h"
#include "canvas_stroke_scenes.h"
#include "qz_scripts.h"
#include "script/script_runtime.h"
#include "support/command_run.h"
#include "support/file_text.h"
#include "support/paths.h"
#include "support/player_run.h"

namespace {

struct Scene {
    const char* name;
    const char* chromium_name;  // as bench/canvas_strokes_chromium.js prints it
    double paced_ms;            // Chromium, measured: in animation frames
    double loop_ms;             // and back to back
};

// Chromium's figures: medians of 3 runs on this machine (load 4-15 on 16
// cores).
constexpr Scene scenes[] = {
    {"200 dashed lines [4,3], width 3", "200 dashed lines", 6.93, 5.16},
    {"a 64-point dashed polyline, width 3", "a 64-point dashed polyline", 1.94, 0.87},
    {"50 dashed circles, width 3", "50 dashed circles", 4.28, 2.80},
    {"a solid 1,000-point polyline, width 2", "a solid 1,000-point polyline", 3.54, 2.47},
};
constexpr size_t scene_count = std::size(scenes);

constexpr const char* seconds = "8";
constexpr const char* chromium_path = "/usr/bin/chromium";

struct GameFrame {
    double js_ms = 0;     // the report's jsMs
    double batch_ms = 0;  // of it, QZN.c2d's batch: parse, fingerprints, raster (the whole run's mean)
};

// One run of the game on scene `index`, or none when the player failed or
// printed no report.
std::optional<GameFrame> game_frame(const std::string& player, size_t index) {
    const std::string root = QZ_SOURCE_DIR;
    qz::test::PlayerOptions options;
    options.program = player;
    options.args = {root + "/bench/games/canvas_strokes.js", seconds, "--lib=" + root + "/lib", "--rect=0,0,480,300"};
    options.env = {{"QZ_NOGPUHUD", "1"},
                   {"QZ_NOPARTIAL", "1"},
                   {"QZ_SETTINGS", "{\"scene\":" + std::to_string(index) + "}"}};
    options.time_limit_seconds = 120;
    const qz::test::PlayerRun run = qz::test::run_player(options);
    if (run.exit_code != 0) return std::nullopt;
    std::optional<GameFrame> frame;
    const std::string batches = "рисование ";
    for (const std::string& line : qz::test::lines_of(run.out)) {
        const nlohmann::json report = nlohmann::json::parse(line, nullptr, false);
        if (report.is_object() && report.contains("jsMs") && report["jsMs"].is_number()) {
            frame = GameFrame{report["jsMs"].get<double>(), 0};
        }
        if (const size_t at = line.find(batches); frame && at != std::string::npos) {
            std::sscanf(line.c_str() + at + batches.size(), "%lf", &frame->batch_ms);
        }
    }
    return frame;
}

struct ChromiumFrame {
    double paced_ms = 0;
    double loop_ms = 0;
};

bool chromium_runs() {
    const std::string root = QZ_SOURCE_DIR;
    return access(chromium_path, X_OK) == 0 &&
           access((root + "/build/node/chromium/node_modules/playwright-core/package.json").c_str(), R_OK) == 0;
}

// One run of the Chromium script: per scene its two figures, or none when
// it failed.
std::optional<std::vector<ChromiumFrame>> chromium_frames() {
    const std::string root = QZ_SOURCE_DIR;
    const qz::test::CommandResult run = qz::test::run_command("node '" + root + "/bench/canvas_strokes_chromium.js'");
    if (run.status != 0) return std::nullopt;
    std::vector<ChromiumFrame> frames(scene_count);
    std::vector<bool> found(scene_count, false);
    for (const std::string& line : qz::test::lines_of(run.output)) {
        for (size_t i = 0; i < scene_count; ++i) {
            const std::string lead = std::string("Chromium ") + scenes[i].chromium_name + ": ";
            if (!line.starts_with(lead)) continue;
            found[i] = std::sscanf(line.c_str() + lead.size(), "%lf ms in animation frames, %lf ms back to back",
                                   &frames[i].paced_ms, &frames[i].loop_ms) == 2;
        }
    }
    if (std::find(found.begin(), found.end(), false) != found.end()) return std::nullopt;
    return frames;
}

// The milliseconds of QZN.c2d's batch for a scene of canvas_stroke_bench,
// median of 200 after 30: batches back to back, or one every 1/60 s.
double raster_ms(const qz::bench::StrokeScene& scene, bool paced) {
    qz::NativeState native;
    native.partial_allowed = false;
    native.gpu_hud_allowed = false;
    std::vector<double> ms;
    auto tick = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 230; ++frame) {
        const std::string batch = scene.batch(frame);
        if (paced) {
            tick += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(tick);
        }
        const auto start = std::chrono::steady_clock::now();
        qz::render_canvas(native, 1, qz::bench::stroke_scene_width, qz::bench::stroke_scene_height, batch);
        if (frame >= 30) ms.push_back(qz::bench::ms_since(start));
    }
    return qz::bench::median(ms);
}

// The milliseconds of the game's frame run back to back in the player's
// script runtime (prelude, DOM, layout and the game; no window), median of
// 300 after 30, or none when the scripts failed.
std::optional<double> looped_frame_ms(size_t index) {
    const std::string root = QZ_SOURCE_DIR;
    const qz::ScriptList scripts = {
        {"prelude.js", std::string(qz::scripts::prelude_js)},
        {"dom.js", std::string(qz::scripts::dom_js)},
        {"layout.js", std::string(qz::scripts::layout_js)},
        {"settings.js", "window.__QZ_SETTINGS = {scene: " + std::to_string(index) + "};"},
        {"canvas_strokes.js", qz::test::file_text(root + "/bench/games/canvas_strokes.js")},
    };
    auto runtime = qz::ScriptRuntime::create(scripts, qz::bench::stroke_scene_width,
                                             qz::bench::stroke_scene_height, 1.0);
    if (!runtime) return std::nullopt;
    std::vector<double> ms;
    for (int frame = 0; frame < 330; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        if (!runtime.value()->run_frame(frame / 60.0, 1 / 60.0)) return std::nullopt;
        if (frame >= 30) ms.push_back(qz::bench::ms_since(start));
    }
    return qz::bench::median(ms);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<std::string> players = {qz::test::player_path()};
    for (int i = 2; i < argc; ++i) players.emplace_back(argv[i]);
    bool live = chromium_runs();
    // Per player, per scene; and Chromium's per scene.
    using Runs = std::vector<std::vector<std::vector<double>>>;
    Runs js_ms(players.size(), std::vector<std::vector<double>>(scene_count)), batch_ms = js_ms;
    std::vector<std::vector<double>> paced(scene_count), loop(scene_count);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < scene_count; ++i) {
            for (size_t p = 0; p < players.size(); ++p) {
                const std::optional<GameFrame> frame = game_frame(players[p], i);
                if (!frame) {
                    std::fprintf(stderr, "%s, %s: the player failed or printed no report\n", players[p].c_str(),
                                 scenes[i].name);
                    return 1;
                }
                js_ms[p][i].push_back(frame->js_ms);
                batch_ms[p][i].push_back(frame->batch_ms);
            }
        }
        if (!live) continue;
        const std::optional<std::vector<ChromiumFrame>> frames = chromium_frames();
        if (!frames) {
            std::fprintf(stderr, "Chromium gave no figures: the measured ones are printed\n");
            live = false;
            continue;
        }
        for (size_t i = 0; i < scene_count; ++i) {
            paced[i].push_back((*frames)[i].paced_ms);
            loop[i].push_back((*frames)[i].loop_ms);
        }
    }

    std::printf("strokes as a game meets them, 480x300 redrawn whole: ms per frame, the player's jsMs (median of %d "
                "runs of %s s) beside Chromium's frame (%s)\n",
                rounds, seconds, live ? "run in every round, median" : "measured on this machine");
    for (size_t p = 1; p < players.size(); ++p) std::printf("  build %zu: %s\n", p + 1, players[p].c_str());
    std::printf("  %-40s", "scene");
    for (size_t p = 0; p < players.size(); ++p) {
        const std::string label = p == 0 ? "jsMs" : "jsMs " + std::to_string(p + 1);
        std::printf(" %8s %6s %6s", label.c_str(), "batch", "ratio");
    }
    std::printf(" %9s\n", "Chromium");
    for (size_t i = 0; i < scene_count; ++i) {
        const double chromium = live ? qz::bench::median(paced[i]) : scenes[i].paced_ms;
        std::printf("  %-40s", scenes[i].name);
        for (size_t p = 0; p < players.size(); ++p) {
            const double ms = qz::bench::median(js_ms[p][i]);
            std::printf(" %8.2f %6.2f %6.2f", ms, qz::bench::median(batch_ms[p][i]), ms / chromium);
        }
        std::printf(" %9.2f\n", chromium);
    }
    std::printf("(batch: of jsMs, QZN.c2d's batch, the run's mean; ratio: jsMs / Chromium's frame inside "
                "requestAnimationFrame, as a game runs)\n");

    // The same game back to back, and the raster alone both ways, in this
    // process: the canvas drawn whole, as in the player's runs above.
    qz::native_state().partial_allowed = false;
    qz::native_state().gpu_hud_allowed = false;
    std::printf("back to back: ms per frame, the game's frames in the script runtime (median of 300) beside "
                "Chromium's loop; the raster alone (canvas_stroke_bench's batches through QZN.c2d's body, median of "
                "200) back to back and 1/60 s apart\n");
    std::printf("  %-40s %8s %9s %6s %12s %12s\n", "scene", "frame", "Chromium", "ratio", "raster", "1/60 s apart");
    const auto& batches = qz::bench::stroke_scenes();
    for (size_t i = 0; i < scene_count; ++i) {
        const std::optional<double> frame = looped_frame_ms(i);
        if (!frame) {
            std::fprintf(stderr, "%s: the game's scripts failed\n", scenes[i].name);
            return 1;
        }
        const double chromium_loop = live ? qz::bench::median(loop[i]) : scenes[i].loop_ms;
        const double back_to_back = raster_ms(batches[i], false), apart = raster_ms(batches[i], true);
        std::printf("  %-40s %8.2f %9.2f %6.2f %12.2f %12.2f\n", scenes[i].name, *frame, chromium_loop,
                    *frame / chromium_loop, back_to_back, apart);
    }
    return 0;
}
