#include "canvas/canvas_runner.h"

#include <algorithm>
#include <chrono>

#include "canvas/command_executor.h"
#include "canvas/command_parser.h"
#include "canvas/native_state.h"

namespace qz {
namespace {

using Clock = std::chrono::steady_clock;

uint32_t canvas_side(uint32_t value) { return value == 0 ? 1 : std::min<uint32_t>(value, 16384); }

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

void render_canvas(NativeState& native, uint32_t id, uint32_t width, uint32_t height,
                   std::string_view text) {
    width = canvas_side(width);
    height = canvas_side(height);

    auto found = native.canvas_drawings.find(id);
    const bool is_old =
        found != native.canvas_drawings.end() && found->second.width == width && found->second.height == height;
    if (!is_old) {
        found = native.canvas_drawings.insert_or_assign(id, CanvasDrawing{width, height, default_draw_state(), {}}).first;
    }

    const Clock::time_point batch_start = Clock::now();
    const CanvasCommandBatch commands = parse_command_batch(text);
    native.json_ms += ms_since(batch_start);
    if (is_old && commands.empty()) return;

    // The dry run settles the state the batch leaves behind; the drawing run
    // starts from the same state.
    CanvasDrawing& drawing = found->second;
    DrawState state = clone_draw_state(drawing.state);
    std::vector<DrawState> saved = drawing.saved_states;
    Pixmap scratch = Pixmap::transparent(1, 1);
    ExecutionMode dry_run;
    dry_run.dry_run = true;
    execute_commands(native, id, scratch, width, height, state, saved, commands, dry_run);
    ++native.c2d_batches;

    // The canvas bitmap comes with the rasterizer; until then the drawing
    // run draws into the scratch pixmap.
    DrawState draw_state = std::move(drawing.state);
    std::vector<DrawState> draw_saved = std::move(drawing.saved_states);
    execute_commands(native, id, scratch, width, height, draw_state, draw_saved, commands, ExecutionMode{});

    drawing.state = std::move(state);
    drawing.saved_states = std::move(saved);
    native.timed_ms += ms_since(batch_start);
    ++native.timed_batches;
}

void drop_canvas(NativeState& native, uint32_t id) { native.canvas_drawings.erase(id); }

}  // namespace qz
