#include "canvas/canvas_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <variant>

#include "canvas/canvas_raster.h"
#include "canvas/command_executor.h"
#include "canvas/command_parser.h"
#include "canvas/damage_rects.h"
#include "canvas/hud_recording.h"
#include "canvas/native_state.h"

namespace qz {
namespace {

using Clock = std::chrono::steady_clock;

// A deferred batch that makes more new pictures than this, and more than
// half a picture per op, churns; so many churning batches in a row send the
// canvas back to the CPU.
constexpr uint64_t churn_pictures = 8;
constexpr uint8_t churn_batches = 3;

uint32_t canvas_side(uint32_t value) { return value == 0 ? 1 : std::min<uint32_t>(value, 16384); }

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

PixelRect whole_canvas(const CanvasEntry& entry) {
    return PixelRect{0, 0, static_cast<int32_t>(entry.pixels.width), static_cast<int32_t>(entry.pixels.height)};
}

// The ids of the canvases and images a batch draws.
template <class Visit>
void for_each_drawn_source(const CanvasCommandBatch& commands, Visit visit) {
    for (const CanvasCommand& command : commands) {
        if (const auto* draw = std::get_if<DrawImage>(&command)) visit(draw->source);
    }
}

bool draws_itself(const CanvasCommandBatch& commands, uint32_t id) {
    bool found = false;
    for_each_drawn_source(commands, [&](uint32_t source) { found = found || source == id; });
    return found;
}

// Some op other than the first touches more than a quarter of the canvas.
bool has_large_command(std::span<const CommandFingerprint> prints, uint32_t width, uint32_t height) {
    const PixelRect canvas{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    for (size_t i = 1; i < prints.size(); ++i) {
        const PixelRect cut = intersect(prints[i].box, canvas);
        const int64_t w = cut.x1 - cut.x0, h = cut.y1 - cut.y0;
        if (4 * w * h > int64_t{width} * height) return true;
    }
    return false;
}

// The ids a batch draws other than `id`'s own, once each.
std::vector<uint32_t> other_sources(const CanvasCommandBatch& commands, uint32_t id) {
    std::vector<uint32_t> sources;
    for_each_drawn_source(commands, [&](uint32_t source) {
        if (source != id && std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
    });
    return sources;
}

// A canvas left to the heads-up display may be drawn on the CPU later
// (read back, or refused by the renderer), from its batch and with its
// sources as they are then. So before a canvas its batch draws (copied,
// scaled into a picture, or left out for want of pixels) changes, is made
// or goes, the batch is drawn on the CPU: it keeps what it drew, as a
// browser's drawImage copies.
void settle_readers_of(NativeState& native, uint32_t id) {
    std::vector<uint32_t> readers;
    for (const auto& [reader, entry] : native.canvas_table) {
        if (reader == id || !entry.hud_ops || !entry.replay) continue;
        const std::vector<uint32_t>& sources = entry.replay->sources;
        if (std::find(sources.begin(), sources.end(), id) != sources.end()) readers.push_back(reader);
    }
    for (uint32_t reader : readers) rebuild_canvas(native, reader);
}

// Canvases a batch draws are made current first; one that is on screen or
// deferred is read back from now on.
void prepare_sources(NativeState& native, uint32_t id, const CanvasCommandBatch& commands) {
    for_each_drawn_source(commands, [&](uint32_t source) {
        if (source == id) return;
        auto other = native.canvas_table.find(source);
        if (other == native.canvas_table.end()) return;
        if (other->second.hud_ops || other->second.layer_age != 0) other->second.read_back = true;
        if (other->second.hud_ops) rebuild_canvas(native, source);
    });
}

// The whole canvas drawn from a state and stack with the identity base.
void draw_batch_fully(NativeState& native, uint32_t id, CanvasEntry& entry, DrawState state,
                      std::vector<DrawState> stack, const CanvasCommandBatch& commands) {
    execute_commands(native, id, entry.pixels, entry.pixels.width, entry.pixels.height, state, stack, commands,
                     ExecutionMode{});
    add_dirty(entry, whole_canvas(entry));
    entry.version = next_version_stamp(native);
}

// The pixels of an area of a canvas, kept aside.
struct KeptArea {
    PixelRect area;
    Pixmap pixels;
};

// The rectangles redrawn in place from the batch's start, in the canvas's
// own coordinates so that every op rasterizes exactly as in a full redraw,
// in one run: the areas around them are cleared, the ops that can reach a
// rectangle are drawn limited to those areas (those that a cut at an
// area's edge would change drawn whole, the pixels around put back), and
// the room around the rectangles gets its earlier pixels back.
void draw_batch_partially(NativeState& native, uint32_t id, CanvasEntry& entry, const DrawState& start_state,
                          const std::vector<DrawState>& start_stack, const CanvasCommandBatch& commands,
                          std::span<const CommandFingerprint> prints, const Damage& damage) {
    Pixmap& pixels = entry.pixels;
    std::vector<PixelRect> areas;
    for (const PixelRect& rect : damage.rects) areas.push_back(padded(rect, pixels.width, pixels.height));
    std::vector<KeptArea> kept;
    for (const PixelRect& area : areas) kept.push_back(KeptArea{area, copy_area(pixels, area)});
    for (const PixelRect& area : areas) clear_area(pixels, area);
    DrawState state = clone_draw_state(start_state);
    std::vector<DrawState> stack = start_stack;
    const SkipFilter filter{prints, damage.rects};
    ExecutionMode mode;
    mode.skip = &filter;
    mode.limits = areas;
    execute_commands(native, id, pixels, pixels.width, pixels.height, state, stack, commands, mode);
    for (const KeptArea& area : kept) put_back_uncovered(area.pixels, area.area, pixels, damage.rects);
    add_dirty(entry, *damage.bounds);
    entry.version = next_version_stamp(native);
}

std::string prints_text(std::span<const CommandFingerprint> prints) {
    std::string text = "[";
    for (size_t i = 0; i < std::min<size_t>(prints.size(), 4); ++i) {
        if (i > 0) text.append(", ");
        text.append("(").append(std::to_string(prints[i].hash)).append(", ");
        text.append(prints[i].box_tag != 0 ? rect_text(prints[i].box) : std::string("нет")).append(")");
    }
    return text.append("]");
}

void print_drawing_line(uint32_t id, bool starts_clear, bool was_clear, std::span<const CommandFingerprint> prints,
                        std::span<const CommandFingerprint> old_prints, bool partial,
                        const std::optional<Damage>& damage) {
    const std::string dirt = damage && damage->bounds ? rect_text(*damage->bounds) : std::string("нет");
    std::fprintf(stderr, "canvas %u: полн=%s было=%s команд=%zu частично=%s грязь=%s прямоугольников %zu новые=%s старые=%s\n",
                 id, starts_clear ? "true" : "false", was_clear ? "true" : "false", prints.size(),
                 partial ? "true" : "false", dirt.c_str(), damage ? damage->rects.size() : size_t{0},
                 prints_text(prints).c_str(), prints_text(old_prints).c_str());
}

void count_batch(NativeState& native, uint32_t id, uint32_t width, uint32_t height, Clock::time_point start,
                 bool partial) {
    const double ms = ms_since(start);
    native.timed_ms += ms;
    ++native.timed_batches;
    CanvasStats& stats = native.canvas_stats[CanvasStatsKey{id, width, height}];
    stats.ms += ms;
    ++stats.batches;
    if (partial) ++stats.partial;
}

// After every batch: old pictures go now and then, the cache never stays
// over its budget, and the scratch canvas of the pictures goes when this
// canvas no longer needs it.
void tend_picture_cache(NativeState& native, uint32_t id) {
    if (native.c2d_batches % picture_prune_period == 0) prune_picture_cache(native);
    keep_pictures_within_budget(native);
    drop_unneeded_picture_scratch(native, id);
}

}  // namespace

void render_canvas(NativeState& native, uint32_t id, uint32_t width, uint32_t height,
                   std::string_view text) {
    width = canvas_side(width);
    height = canvas_side(height);

    auto found = native.canvas_table.find(id);
    const bool exists = found != native.canvas_table.end();
    const bool is_old = exists && found->second.pixels.width == width && found->second.pixels.height == height;

    const Clock::time_point batch_start = Clock::now();
    const CanvasCommandBatch commands = parse_command_batch(text);
    native.json_ms += ms_since(batch_start);
    if (is_old && commands.empty()) return;

    // This canvas's pixels are about to change (or it starts afresh, or is
    // new).
    settle_readers_of(native, id);
    if (!is_old) native.canvas_table.insert_or_assign(id, make_canvas_entry(width, height));
    prepare_sources(native, id, commands);

    // The entry leaves the table while the batch runs, so that the
    // executor's look-ups of other canvases never see it.
    auto node = native.canvas_table.extract(id);
    CanvasEntry* entry = &node.mapped();
    const DrawState start_state = clone_draw_state(entry->state);
    const std::vector<DrawState> start_stack = entry->saved_states;

    // The dry run settles the state the batch leaves behind, fingerprints
    // its ops and tells whether it begins with a full clear.
    DrawState end_state = clone_draw_state(start_state);
    std::vector<DrawState> end_stack = start_stack;
    Pixmap scratch = Pixmap::transparent(1, 1);
    ExecutionMode dry_run;
    dry_run.dry_run = true;
    ExecutionResult measured =
        execute_commands(native, id, scratch, width, height, end_state, end_stack, commands, dry_run);
    const std::vector<CommandFingerprint>& prints = measured.fingerprints;
    const bool starts_clear = measured.starts_with_full_clear;
    // Such a batch draws the same pixels whatever the canvas held, as does
    // one that begins by painting every pixel opaquely: either can be
    // redrawn in part against the previous one.
    const bool starts_afresh = starts_clear || measured.starts_with_opaque_fill;

    const bool self_drawing = draws_itself(commands, id);
    ++native.c2d_batches;
    const bool large = has_large_command(prints, width, height);

    // The GPU path: a simple batch of a canvas on screen.
    const bool hud_considered =
        native.gpu_hud_allowed && entry->layer_age != 0 && !entry->read_back && entry->hud_cooldown == 0;
    const bool deferrable =
        starts_clear && !large && measured.filtered_boxes.empty() && batch_is_deferrable(commands);
    bool deferred = false;
    if (hud_considered) {
        deferred = !self_drawing && deferrable && start_state.composite_operation == CompositeOperation::source_over;
    } else if (entry->hud_cooldown > 0) {
        --entry->hud_cooldown;
    }

    if (deferred) {
        keep_pictures_within_budget(native);
        const uint64_t pictures_before = native.picture_count;
        HudRecording recording;
        recording.fingerprints = prints;
        recording.ops.reserve(prints.size());
        DrawState record_state = clone_draw_state(start_state);
        std::vector<DrawState> record_stack = start_stack;
        ExecutionMode mode;
        mode.hud = &recording;
        execute_commands(native, id, scratch, width, height, record_state, record_stack, commands, mode);
        if (recording.over_budget) {
            // Too many new pictures at once: this batch is drawn on the CPU.
            deferred = false;
            if (entry->hud_ops) entry->hud_cooldown = hud_cooldown_batches;
        } else {
            // A canvas whose every frame is new pictures is cheaper to draw
            // on the CPU: after a few such batches it goes back there.
            const bool churning = recording.pictures_made > churn_pictures && recording.pictures_made * 2 > prints.size();
            entry->hud_churn = churning ? static_cast<uint8_t>(entry->hud_churn + 1) : uint8_t{0};
            if (entry->hud_churn >= churn_batches) {
                entry->hud_churn = 0;
                entry->hud_cooldown = hud_cooldown_batches;
            }
            // Other ops change what the screen shows though neither the
            // pixels nor their version change: a new stamp tells the
            // renderer that its last frame is out of date.
            if (!entry->hud_ops || *entry->hud_ops != recording.ops) next_version_stamp(native);
            entry->hud_ops = std::move(recording.ops);
            entry->replay =
                ReplayRecord{clone_draw_state(start_state), start_stack, commands, other_sources(commands, id)};
            entry->dirty.reset();
            entry->state = std::move(end_state);
            entry->saved_states = std::move(end_stack);
            entry->fingerprints = std::move(measured.fingerprints);
            entry->starts_clear = starts_clear;
            count_batch(native, id, width, height, batch_start, false);
            if (native.dump_lines && native.timed_batches % 20 == 0) {
                std::fprintf(stderr, "canvas %u: видеокартой, команд %zu, новых картинок %llu, всего картинок %zu\n", id,
                             entry->fingerprints.size(),
                             static_cast<unsigned long long>(native.picture_count - pictures_before),
                             native.picture_cache.size());
            }
            native.canvas_table.insert(std::move(node));
            tend_picture_cache(native, id);
            return;
        }
    }

    // Leaving the GPU path: the last deferred batch is drawn first, and
    // this one continues from its pixels and fingerprints.
    if (entry->hud_ops) {
        const bool layer_left = entry->layer_age == 0;
        if (layer_left || !deferrable) entry->hud_cooldown = hud_cooldown_batches;
        native.canvas_table.insert(std::move(node));
        rebuild_canvas(native, id);
        node = native.canvas_table.extract(id);
        entry = &node.mapped();
    }

    // The drawing path.
    const bool was_clear = entry->starts_clear;
    if (native.damage_lines && was_clear && starts_afresh && native.timed_batches % 15 == 0) {
        std::fputs(damage_lines(id, entry->fingerprints, prints, width, height).c_str(), stderr);
    }
    std::optional<Damage> damage;
    bool partial = false;
    if (native.partial_allowed && !self_drawing && is_old && was_clear && starts_afresh) {
        damage = damage_rectangles(entry->fingerprints, prints, width, height);
        // Filtered image samples can come out a level or two apart in a
        // smaller composite: where one is damaged the canvas is redrawn.
        const bool filtered_damage = std::any_of(damage->rects.begin(), damage->rects.end(), [&](const PixelRect& r) {
            return std::any_of(measured.filtered_boxes.begin(), measured.filtered_boxes.end(),
                               [&](const PixelRect& box) { return overlaps(box, r); });
        });
        partial = !damage->full_redraw && !filtered_damage;
    }
    if (partial) {
        if (!damage->rects.empty()) {
            draw_batch_partially(native, id, *entry, start_state, start_stack, commands, prints, *damage);
        }
    } else {
        draw_batch_fully(native, id, *entry, start_state, start_stack, commands);
    }
    if (native.dump_lines && native.timed_batches % 20 == 0) {
        print_drawing_line(id, starts_afresh, was_clear, prints, entry->fingerprints, partial, damage);
    }

    entry->state = std::move(end_state);
    entry->saved_states = std::move(end_stack);
    entry->fingerprints = std::move(measured.fingerprints);
    entry->starts_clear = starts_afresh;
    count_batch(native, id, width, height, batch_start, partial);
    native.canvas_table.insert(std::move(node));
    tend_picture_cache(native, id);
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
            // Deferred canvases it draws are drawn first (this one is out of
            // the table, so a canvas drawing it back cannot loop).
            prepare_sources(native, id, replay.commands);
            draw_batch_fully(native, id, entry, std::move(replay.start_state), std::move(replay.start_stack),
                             replay.commands);
        }
    }
    native.canvas_table.insert(std::move(node));
    drop_unneeded_picture_scratch(native, id);
}

CanvasEntry* canvas_for_reading(NativeState& native, uint32_t id) {
    auto found = native.canvas_table.find(id);
    if (found == native.canvas_table.end()) return nullptr;
    found->second.read_back = true;
    if (found->second.hud_ops) {
        rebuild_canvas(native, id);
        found = native.canvas_table.find(id);
    }
    return &found->second;
}

void drop_canvas(NativeState& native, uint32_t id) {
    settle_readers_of(native, id);
    native.canvas_table.erase(id);
    drop_unneeded_picture_scratch(native, id);
}

}  // namespace qz
