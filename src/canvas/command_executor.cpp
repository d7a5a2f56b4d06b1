/*
 * Runs a batch of canvas commands against a canvas's drawing state and target pixmap. State and
 * path ops change the DrawState, the saved-state stack and the current path as they come. Each
 * drawing op takes one of four routes, chosen by the mode: it is fingerprinted in a dry run,
 * recorded for the heads-up display, skipped by a partial redraw's filter, or drawn through a
 * raster that is made on first use. `Run` carries what the ops share during one batch, including a
 * device form of the path that is kept until the path or the transform changes. Every command's
 * time is summed per op kind and added to `native` once the batch ends.
 */
#include "canvas/command_executor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include "bridge/bridge_value.h"
#include "canvas/canvas_path.h"
#include "canvas/canvas_raster.h"
#include "canvas/command_fingerprint.h"
#include "canvas/draw_context.h"
#include "canvas/hud_recording.h"
#include "canvas/image_ops.h"
#include "canvas/native_state.h"
#include "canvas/shape_ops.h"
#include "canvas/text_ops.h"

namespace qz {
namespace {

using Clock = std::chrono::steady_clock;

// Joins several lambdas into one visitor for std::visit; the guide below lets the template
// arguments be deduced from the lambdas.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// What one run holds besides the state: the current path (points in user
// space; the transform current at f, s or clip applies), its device form
// for the last transform it was mapped under, the raster of the target,
// made on the first op that draws, and the buffer hashes are made in.
struct Run {
    NativeState& native;
    uint32_t canvas_id;
    uint32_t width;
    uint32_t height;
    Pixmap& target;
    DrawState& state;
    std::vector<DrawState>& saved;
    const ExecutionMode& mode;
    PathBuilder path;
    // Valid only while `mapped_valid` is set and the transform equals `mapped_under`.
    std::optional<DevicePath> mapped;
    AffineTransform mapped_under;
    bool mapped_valid = false;
    std::optional<CanvasRaster> raster;
    FingerprintScratch scratch;

    // Must follow every edit of `path`, or `device_path` would go on returning the mapping of the
    // old path.
    void path_changed() { mapped_valid = false; }

    // The current path under the current transform; none when it cannot
    // be finished.
    const std::optional<DevicePath>& device_path() {
        // Maps again when the path changed or the transform differs from the last one it was
        // mapped under, so a transform change alone also refreshes it. The returned reference
        // stays good only until the next remap.
        if (!mapped_valid || !(mapped_under == state.transform)) {
            mapped = map_path(path, state.transform);
            mapped_under = state.transform;
            mapped_valid = true;
        }
        return mapped;
    }
};

// Intersects the clip with the current path (non-zero, anti-aliased, under
// the current transform); a path that cannot be finished leaves it as it is.
void clip_to_path(Run& run) {
    const std::optional<DevicePath>& path = run.device_path();
    if (!path) return;
    DrawState& state = run.state;
    // A clip by the path already in force changes nothing: the chain stays
    // as it is, so a clip repeated every frame under an unbalanced save
    // costs no time and no memory.
    if (!state.clip_paths || !(state.clip_paths->path == *path)) {
        // The hash chains the outer clip's hash with this path's verbs and coordinates, so
        // fingerprints reflect the whole clip chain.
        const uint64_t hash = clip_path_hash(run.scratch.input, state.clip_paths, *path);
        // The node is made new, never changed in place, so a state that still holds the old chain
        // keeps its clip.
        state.clip_paths = std::make_shared<const ClipPath>(ClipPath{*path, state.clip_paths, hash});
    }
    // A pixel more on every side, saturated at the 32-bit range after it.
    const PathBounds& b = path->bounds;
    const PixelRect bounds{saturate_i32(std::floor(b.left) - 1), saturate_i32(std::floor(b.top) - 1),
                           saturate_i32(std::ceil(b.right) + 1), saturate_i32(std::ceil(b.bottom) + 1)};
    // The bounds only ever shrink; the first clip sets them. Example: path bounds 10.3..20.2
    // across give floor 10 − 1 = 9 and ceil 21 + 1 = 22.
    state.clip_bounds = state.clip_bounds ? intersect(*state.clip_bounds, bounds) : bounds;
}

void run_state_or_path_op(Run& run, const CanvasCommand& command) {
    DrawState& state = run.state;
    PathBuilder& path = run.path;
    std::visit(
        Overloaded{
            [&](const SaveState&) { run.saved.push_back(clone_draw_state(state)); },
            [&](const RestoreState&) {
                // A restore with nothing saved does nothing.
                if (run.saved.empty()) return;
                // Takes the saved state by move and then drops it from the stack.
                state = std::move(run.saved.back());
                run.saved.pop_back();
            },
            [&](const ResetState&) {
                state = default_draw_state();
                // The transform resets to the mode's base rather than identity, so a tile's offset
                // stays in force.
                state.transform = run.mode.base;
                // The reset also empties the stack and the current path.
                run.saved.clear();
                path.clear();
                run.path_changed();
            },
            [&](const SetTransform& op) { state.transform = concat(run.mode.base, op.matrix); },
            [&](const ApplyTransform& op) { state.transform = concat(state.transform, op.matrix); },
            [&](const SetFillStyle& op) { state.fill_style = op.style; },
            [&](const SetStrokeStyle& op) { state.stroke_style = op.style; },
            [&](const SetLineWidth& op) { state.line_width = op.width; },
            [&](const SetLineCap& op) { state.line_cap = op.cap; },
            [&](const SetLineJoin& op) { state.line_join = op.join; },
            [&](const SetGlobalAlpha& op) { state.global_alpha = op.alpha; },
            [&](const SetComposite& op) { state.composite_operation = op.mode; },
            [&](const SetFont& op) {
                // The font and its size are set together from one op.
                state.font = op.font;
                state.font_size = op.size;
            },
            [&](const SetTextAlign& op) { state.text_align = op.align; },
            [&](const SetTextBaseline& op) { state.text_baseline = op.baseline; },
            [&](const SetShadowColor& op) { state.shadow_color = op.color; },
            [&](const SetShadowBlur& op) { state.shadow_blur = op.blur; },
            [&](const SetShadowOffsetX& op) { state.shadow_offset_x = op.offset; },
            [&](const SetShadowOffsetY& op) { state.shadow_offset_y = op.offset; },
            [&](const SetImageSmoothing& op) { state.image_smoothing = op.enabled; },
            [&](const SetLineDash& op) { state.line_dash = op.dash; },
            [&](const BeginPath&) {
                path.clear();
                run.path_changed();
            },
            [&](const ClosePath&) {
                path.close();
                run.path_changed();
            },
            [&](const MoveTo& op) {
                path.move_to(op.x, op.y);
                run.path_changed();
            },
            [&](const LineTo& op) {
                path.line_to(op.x, op.y);
                run.path_changed();
            },
            [&](const QuadraticCurveTo& op) {
                path.quad_to(op.cpx, op.cpy, op.x, op.y);
                run.path_changed();
            },
            [&](const BezierCurveTo& op) {
                path.cubic_to(op.c1x, op.c1y, op.c2x, op.c2y, op.x, op.y);
                run.path_changed();
            },
            [&](const Arc& op) {
                // A circle arc is an ellipse arc with both radii equal and no rotation.
                append_arc(path, op.x, op.y, op.radius, op.radius, 0, op.start, op.end, op.counterclockwise);
                run.path_changed();
            },
            [&](const Ellipse& op) {
                append_arc(path, op.x, op.y, op.radius_x, op.radius_y, op.rotation, op.start, op.end,
                           op.counterclockwise);
                run.path_changed();
            },
            [&](const RectPath& op) {
                append_rect(path, op.x, op.y, op.w, op.h);
                run.path_changed();
            },
            [&](const RoundRectPath& op) {
                append_round_rect(path, op.x, op.y, op.w, op.h, op.radius);
                run.path_changed();
            },
            [&](const Clip&) { clip_to_path(run); },
            [&](const auto&) {},
        },
        command);
}

// Draws one op through a raster with the state's clip in force.
// `device_path` gives the current path under the state's transform.
template <class DevicePathOf>
void draw_command(DrawContext& context, const PathBuilder& path, DevicePathOf device_path,
                  const CanvasCommand& command) {
    // The clip is applied before every op, because state ops between drawing ops may have changed
    // it.
    context.raster.use_clip(context.state);
    std::visit(
        Overloaded{
            [&](const FillPath& op) {
                // A path that cannot be finished has no device form, and the fill then draws
                // nothing.
                if (const std::optional<DevicePath>& mapped = device_path()) fill_with_shadow(context, *mapped, op.rule);
            },
            [&](const StrokePath&) {
                // The stroke gets both the user-space path and its device form.
                if (const std::optional<DevicePath>& mapped = device_path()) stroke_with_style(context, path, *mapped);
            },
            [&](const FillRect& op) { fill_rect(context, op.x, op.y, op.w, op.h); },
            [&](const StrokeRect& op) { stroke_rect(context, op.x, op.y, op.w, op.h); },
            [&](const ClearRect& op) { clear_rect(context, op.x, op.y, op.w, op.h); },
            [&](const DrawImage& op) { draw_image(context, op); },
            [&](const FillText& op) { fill_text(context, op); },
            [&](const StrokeText& op) { stroke_text(context, op); },
            [&](const PutImageData& op) { put_image_data(context, op); },
            [&](const auto&) {},
        },
        command);
    // Runs after every op, whichever branch ran, paired with `use_clip` above.
    context.raster.recover();
}

void run_drawing_op(Run& run, const CanvasCommand& command) {
    // The raster is made only on the first op that really draws, so a batch that only changes
    // state, or whose drawing ops are all fingerprinted, recorded or skipped, never makes one.
    if (!run.raster) run.raster.emplace(run.target, run.mode.limits);
    DrawContext context{run.native, run.canvas_id, run.width, run.height, *run.raster, run.state, run.mode.base};
    // The lambda lets only fills and strokes map the path, and they reuse the cached mapping.
    draw_command(context, run.path, [&]() -> const std::optional<DevicePath>& { return run.device_path(); }, command);
}

// The ops that change the current path: the path ops, and rst, which
// empties it.
bool changes_path(const CanvasCommand& command) {
    // Relies on the path ops occupying one contiguous range of variant indices, first_path_op
    // through last_path_op.
    return (command.index() >= first_path_op && command.index() <= last_path_op) ||
           std::holds_alternative<ResetState>(command);
}

// A batch begins with a full clear when its first drawing op clears whole
// pixels covering the canvas: unskewed, unclipped, not inset.
bool clears_whole_canvas(const DrawState& state, const CanvasCommand& command, uint32_t width, uint32_t height) {
    const auto* clear = std::get_if<ClearRect>(&command);
    if (clear == nullptr) return false;
    // Example: on a 300×150 canvas, clearRect(0, 0, 300, 150) under the identity transform yields
    // an area of 0,0 to 300,150, which covers the canvas, so this returns true.
    const std::optional<ClearedArea> area = cleared_area(state, clear->x, clear->y, clear->w, clear->h);
    return area && area->x0 <= 0 && area->y0 <= 0 && area->x1 >= width && area->y1 >= height;
}

// A batch begins with an opaque fill when its first drawing op is a fillRect
// that sets every pixel of the canvas to one opaque colour.
bool fills_whole_canvas(const DrawState& state, const CanvasCommand& command, uint32_t width, uint32_t height) {
    const auto* fill = std::get_if<FillRect>(&command);
    return fill != nullptr && fill_sets_every_pixel(state, fill->x, fill->y, fill->w, fill->h, width, height);
}

bool skipped_by_filter(const SkipFilter& filter, uint32_t drawing_index) {
    // An op with no fingerprint at its index is drawn, never skipped.
    if (drawing_index >= filter.fingerprints.size()) return false;
    const CommandFingerprint& entry = filter.fingerprints[drawing_index];
    // A tag of 0 marks an entry with no box, so the op is drawn.
    if (entry.box_tag == 0) return false;
    const PixelRect& box = entry.box;
    // The op is skipped only when its box overlaps no dirty rectangle; with an empty dirty list
    // every tagged op is skipped.
    return std::none_of(filter.dirty.begin(), filter.dirty.end(),
                        [&](const PixelRect& dirty) { return overlaps(dirty, box); });
}

}  // namespace

void draw_one_command(NativeState& native, uint32_t canvas_id, uint32_t width, uint32_t height, Pixmap& target,
                      const PixelRect& limit, const DrawState& state, const PathBuilder& path,
                      const CanvasCommand& command) {
    // The raster may change only the single `limit` rectangle.
    CanvasRaster raster(target, std::span<const PixelRect>(&limit, 1));
    // The base transform is the identity, since `state.transform` already holds the full
    // transform.
    DrawContext context{native, canvas_id, width, height, raster, state, AffineTransform{}};
    std::optional<DevicePath> mapped;
    bool mapped_made = false;
    draw_command(context, path,
                 [&]() -> const std::optional<DevicePath>& {
                     // The path is mapped at most once; `mapped_made` also stops retries when
                     // mapping gives nothing.
                     if (!mapped_made) mapped = map_path(path, state.transform);
                     mapped_made = true;
                     return mapped;
                 },
                 command);
}

ExecutionResult execute_commands(NativeState& native, uint32_t canvas_id, Pixmap& target,
                                 uint32_t width, uint32_t height, DrawState& state,
                                 std::vector<DrawState>& saved_states,
                                 const CanvasCommandBatch& commands, const ExecutionMode& mode) {
    ExecutionResult result;
    // The current path starts empty for each batch; only `state` and `saved_states` carry over
    // between calls.
    Run run{native, canvas_id, width, height, target, state, saved_states, mode, {}, {}, {}, false, {}, {}};
    // Time and a seen flag for each op kind, indexed by the command's variant index.
    std::array<double, std::variant_size_v<CanvasCommand>> op_ms{};
    std::array<bool, std::variant_size_v<CanvasCommand>> op_seen{};
    bool seen_drawing_op = false;
    uint32_t drawing_index = 0;
    uint64_t path_hash = 0;

    // One clock reading per command: it ends the previous command's time and
    // starts this one's.
    constexpr size_t none = SIZE_MAX;
    size_t timed_op = none;
    Clock::time_point timer_start{};
    // Adds the time since `timer_start` to the op being timed, if any.
    auto stop_timer = [&](Clock::time_point now) {
        if (timed_op == none) return;
        op_ms[timed_op] += std::chrono::duration<double, std::milli>(now - timer_start).count();
        op_seen[timed_op] = true;
    };
    for (const CanvasCommand& command : commands) {
        // Example: with commands A then B, the reading taken at B closes A's time and opens B's.
        const Clock::time_point now = Clock::now();
        stop_timer(now);
        timed_op = command.index();
        timer_start = now;
        if (!is_drawing_command(command)) {
            run_state_or_path_op(run, command);
            // The path hash is kept only in a dry run; fill and stroke fingerprints include it.
            // beginPath and reset return it to 0.
            if (mode.dry_run && changes_path(command)) path_hash = next_path_hash(run.scratch.input, path_hash, command);
        } else {
            if (mode.dry_run) {
                // Only the first drawing op decides the two flags, judged with the state in force
                // when it runs.
                if (!seen_drawing_op) {
                    result.starts_with_full_clear = clears_whole_canvas(state, command, width, height);
                    result.starts_with_opaque_fill = fills_whole_canvas(state, command, width, height);
                }
                const DrawingOpPrint print = fingerprint_drawing_op(
                    FingerprintContext{native, canvas_id, width, height, state, run.path, path_hash, run.scratch},
                    command);
                result.fingerprints.push_back(print.fingerprint);
                if (print.filtered) result.filtered_boxes.push_back(print.fingerprint.box);
            } else if (mode.hud) {
                record_hud_op(*mode.hud,
                              RecordedOp{native, canvas_id, width, height, state, run.path, command, drawing_index});
            } else if (mode.skip && skipped_by_filter(*mode.skip, drawing_index)) {
                ++result.drawing_ops_skipped;
            } else {
                run_drawing_op(run, command);
                ++result.drawing_ops_run;
            }
            // The index counts every drawing op in every mode, so the indices of one run's
            // fingerprints line up with a later skip filter over the same batch.
            seen_drawing_op = true;
            ++drawing_index;
        }
    }
    // Closes the last command's time, which no following reading would end.
    stop_timer(Clock::now());
    for (size_t i = 0; i < op_ms.size(); ++i) {
        // Only op kinds that occurred are added, under their names in `command_op_names`.
        if (op_seen[i]) native.command_ms[std::string(command_op_names[i])] += op_ms[i];
    }
    return result;
}

}  // namespace qz
