// Parse-and-dispatch time of canvas command batches, per 1,000 commands: a
// typical game batch (state changes, paths, rectangles, text, images) is
// parsed and run against a drawing state many times.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/canvas_runner.h"
#include "canvas/command_executor.h"
#include "canvas/command_parser.h"
#include "canvas/native_state.h"
#include "bench_figures.h"

namespace {

// Builds one clear-rect command, then 13 commands per repeat, from save to restore; n varies the
// translation, line end, score text and image place, so no two repeats match.
std::string typical_batch(int repeats) {
    std::string text = R"([["cr",0,0,800,600])";
    for (int i = 0; i < repeats; ++i) {
        const std::string n = std::to_string(i);
        // The x delimiter is needed because this text holds `)"` after `0.5`, which would end a
        // plain R"( string.
        text += R"(,["sv"],["tf",1,0,0,1,)" + n + R"x(,12.5],["fs","rgba(255,128,0,0.5)"],["bp"],)x"
                R"(["m",0,0],["l",10.25,)" + n + R"(],["a",5,5,3,0,6.283185307179586,false],["f","nonzero"],)"
                R"(["fr",1,2,30,40],["ft","bold 14px sans-serif"],["ftx","Score )" + n +
                R"(",10,20],["di",3,0,0,64,64,)" + n + R"(,0,32,32],["rs"])";
    }
    return text + "]";
}

}  // namespace

int main() {
    using Clock = std::chrono::steady_clock;
    const std::string text = typical_batch(400);
    // The count comes from a real parse, so the per-1,000 scaling uses what the parser yields; 400
    // repeats give 1 + 400 × 13 = 5201 commands if each becomes one entry.
    const size_t command_count = qz::parse_command_batch(text).size();

    qz::NativeState native;
    std::vector<double> parse_us, dispatch_us, batch_us;
    for (int round = 0; round < 200; ++round) {
        const auto t0 = Clock::now();
        const qz::CanvasCommandBatch commands = qz::parse_command_batch(text);
        const auto t1 = Clock::now();
        // A fresh state, empty save stack and 1 × 1 target each round, so no round inherits
        // another's transforms or saved states.
        qz::DrawState state = qz::default_draw_state();
        std::vector<qz::DrawState> saved;
        qz::Pixmap target = qz::Pixmap::transparent(1, 1);
        qz::execute_commands(native, 1, target, 800, 600, state, saved, commands, qz::ExecutionMode{});
        const auto t2 = Clock::now();
        // Canvas id 2 times the whole c2d path on the raw text, parse included, so this figure is
        // not the sum of the two above.
        qz::render_canvas(native, 2, 800, 600, text);
        const auto t3 = Clock::now();
        // With 5201 commands this factor is about 0.192.
        const double per_thousand = 1000.0 / static_cast<double>(command_count);
        parse_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() * per_thousand);
        dispatch_us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() * per_thousand);
        batch_us.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count() * per_thousand);
    }
    std::printf("canvas batch: %zu commands, %zu bytes of JSON\n", command_count, text.size());
    std::printf("parse: %.1f us per 1,000 commands\n", qz::bench::median(parse_us));
    std::printf("dispatch (one drawing run): %.1f us per 1,000 commands\n", qz::bench::median(dispatch_us));
    std::printf("c2d batch (parse, dry run, drawing run): %.1f us per 1,000 commands\n", qz::bench::median(batch_us));
    return 0;
}
