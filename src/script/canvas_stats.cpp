/*
 * Builds the canvas report printed after a benchmark from a native state: per-command times,
 * per-batch averages beside the renderer's upload figures, and the slowest canvases. Each list is
 * copied out of its map, sorted by time in descending order and cut to its limit before
 * formatting, so the state itself is never reordered.
 */
#include "script/canvas_stats.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

#include "base/number.h"
#include "base/standard_output.h"
#include "canvas/native_state.h"

namespace qz {
namespace {

constexpr size_t listed_commands = 8;
constexpr size_t listed_canvases = 6;

// A decimal that always shows a fractional part: 3 as "3.0".
std::string decimal_with_fraction(double value) {
    std::string text = number_text(value);
    // Only finite values get the suffix, so infinities and NaN appear exactly as number_text gives
    // them.
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace

CanvasMemoryStats collect_memory_stats() { return canvas_memory_stats(native_state()); }

std::string canvas_stats_text(const NativeState& state, double upload_ms, uint64_t uploaded_texels,
                              uint64_t uploads) {
    std::vector<std::pair<std::string, double>> commands(state.command_ms.begin(), state.command_ms.end());
    // std::sort is not stable, so commands with equal times may come in any order.
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (commands.size() > listed_commands) commands.resize(listed_commands);
    std::string text = "по командам (мс всего): [";
    for (size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) text += ", ";
        text += "(\"" + commands[i].first + "\", " + decimal_with_fraction(commands[i].second) + ")";
    }
    text += "]\n";

    // Zero counts are divided as 1, so the averages never divide by zero while the printed batch
    // count stays the real one.
    const double batches = static_cast<double>(std::max<uint64_t>(state.timed_batches, 1));
    const double upload_count = static_cast<double>(std::max<uint64_t>(uploads, 1));
    // Texels are shown in thousands per upload: 2,500,000 texels over 5 uploads print 500.
    text += "canvas: пачек " + std::to_string(state.timed_batches) + ", рисование " +
            fixed_text(state.timed_ms / batches, 2) + " мс на пачку (разбор JSON " +
            fixed_text(state.json_ms / batches, 2) + "), загрузка в видеокарту " +
            fixed_text(upload_ms / upload_count, 2) + " мс на загрузку, " +
            fixed_text(static_cast<double>(uploaded_texels) / 1000 / upload_count, 0) + " тыс. точек на загрузку\n";

    std::vector<std::pair<CanvasStatsKey, CanvasStats>> canvases(state.canvas_stats.begin(), state.canvas_stats.end());
    std::sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
    if (canvases.size() > listed_canvases) canvases.resize(listed_canvases);
    for (const auto& [key, stats] : canvases) {
        // The key unpacks into the canvas id, its width and its height, printed as id W×H.
        const auto [id, width, height] = key;
        text += "холст " + std::to_string(id) + " " + std::to_string(width) + "×" + std::to_string(height) + ": " +
                fixed_text(stats.ms, 0) + " мс за " + std::to_string(stats.batches) + " пачек (" +
                fixed_text(stats.ms / static_cast<double>(std::max<uint64_t>(stats.batches, 1)), 2) +
                " мс на пачку, частично " + std::to_string(stats.partial) + ")\n";
    }
    return text;
}

void print_canvas_stats(double upload_ms, uint64_t uploaded_texels, uint64_t uploads) {
    write_standard_output(canvas_stats_text(native_state(), upload_ms, uploaded_texels, uploads));
}

}  // namespace qz
