#include "canvas/canvas_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <variant>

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

// The ids of the canvases and images a batch draws.
template <class Visit>
void for_each_drawn_source(const CanvasCommandBatch& commands, Visit visit) {
    for (const CanvasCommand& command : commands) {
        if (const auto* draw = std::get_if<DrawImage>(&command)) visit(draw->source);
    }
}

// The whole canvas drawn from a state and stack with the identity base.
void draw_batch_fully(NativeState& native, uint32_t id, CanvasEntry& entry, DrawState state,
                      std::vector<DrawState> stack, const CanvasCommandBatch& commands) {
    execute_commands(native, id, entry.pixels, entry.pixels.width, entry.pixels.height, state, stack, commands,
                     ExecutionMode{});
    add_dirty(entry, PixelRect{0, 0, static_cast<int32_t>(entry.pixels.width),
                               static_cast<int32_t>(entry.pixels.height)});
    entry.version = next_version_stamp(native);
}

}  // namespace

void render_canvas(NativeState& native, uint32_t id, uint32_t width, uint32_t height,
                   std::string_view text) {
    width = canvas_side(width);
    height = canvas_side(height);

    auto found = native.canvas_table.find(id);
    const bool is_old = found != native.canvas_table.end() && found->second.pixels.width == width &&
                        found->second.pixels.height == height;
    if (!is_old) native.canvas_table.insert_or_assign(id, make_canvas_entry(width, height));

    const Clock::time_point batch_start = Clock::now();
    const CanvasCommandBatch commands = parse_command_batch(text);
    native.json_ms += ms_since(batch_start);
    if (is_old && commands.empty()) return;

    // The entry leaves the table while the batch runs, so that the
    // executor's look-ups of other canvases never see it.
    auto node = native.canvas_table.extract(id);
    CanvasEntry& entry = node.mapped();
    const DrawState start_state = clone_draw_state(entry.state);
    const std::vector<DrawState> start_stack = entry.saved_states;

    // The dry run settles the state the batch leaves behind and tells
    // whether it begins with a full clear.
    DrawState end_state = clone_draw_state(start_state);
    std::vector<DrawState> end_stack = start_stack;
    Pixmap scratch = Pixmap::transparent(1, 1);
    ExecutionMode dry_run;
    dry_run.dry_run = true;
    ExecutionResult measured =
        execute_commands(native, id, scratch, width, height, end_state, end_stack, commands, dry_run);

    ++native.c2d_batches;

    // Canvases this batch draws are brought up to date first; one that is
    // on screen or deferred is read back from now on.
    for_each_drawn_source(commands, [&](uint32_t source) {
        if (source == id) return;
        auto other = native.canvas_table.find(source);
        if (other == native.canvas_table.end()) return;
        if (other->second.hud_ops || other->second.layer_age != 0) other->second.read_back = true;
        if (other->second.hud_ops) rebuild_canvas(native, source);
    });

    // A batch of a canvas that was deferred falls back to the CPU.
    if (entry.hud_ops) {
        native.canvas_table.insert(std::move(node));
        rebuild_canvas(native, id);
        node = native.canvas_table.extract(id);
    }
    CanvasEntry& drawn = node.mapped();

    // The whole batch is drawn on the canvas's own pixels.
    draw_batch_fully(native, id, drawn, start_state, start_stack, commands);

    drawn.state = std::move(end_state);
    drawn.saved_states = std::move(end_stack);
    drawn.fingerprints = std::move(measured.fingerprints);
    drawn.starts_clear = measured.starts_with_full_clear;
    const double ms = ms_since(batch_start);
    native.timed_ms += ms;
    ++native.timed_batches;
    CanvasStats& stats = native.canvas_stats[CanvasStatsKey{id, width, height}];
    stats.ms += ms;
    ++stats.batches;
    native.canvas_table.insert(std::move(node));
}

void rebuild_canvas(NativeState& native, uint32_t id) {
    auto node = native.canvas_table.extract(id);
    if (node.empty()) return;
    CanvasEntry& entry = node.mapped();
    if (entry.hud_ops) {
        entry.hud_ops.reset();
        if (entry.replay) {
            ReplayRecord replay = std::move(*entry.replay);
            entry.replay.reset();
            draw_batch_fully(native, id, entry, std::move(replay.start_state), std::move(replay.start_stack),
                             replay.commands);
        }
    }
    native.canvas_table.insert(std::move(node));
}

void drop_canvas(NativeState& native, uint32_t id) { native.canvas_table.erase(id); }

}  // namespace qz
