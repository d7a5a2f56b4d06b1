/*
 * Writes optional diagnostic lines to standard error after each game frame, each behind its own
 * environment switch. The timing line covers only the first three frames, and the memory line is
 * written whenever game time crosses a multiple of five seconds.
 */
#include "shell/frame_diagnostics.h"

#include <cmath>
#include <iostream>

#include "base/env.h"
#include "base/number.h"
#include "gfx/renderer.h"

namespace qz {
namespace {

constexpr double memory_period_seconds = 5;
constexpr uint32_t timed_frames = 3;

// Integer division truncates, so anything under 1 MiB shows as 0.
std::string mib(uint64_t bytes) { return std::to_string(bytes / 1048576); }

}  // namespace

bool memory_line_due(double game_t, double game_dt) {
    // Compares the five-second bucket of this frame's time with that of the previous frame. For t
    // 10.01 and dt 0.02, floor(2.002)=2 differs from floor(1.998)=1, so the line is due; a frame
    // with a zero step is never due.
    return std::floor(game_t / memory_period_seconds) != std::floor((game_t - game_dt) / memory_period_seconds);
}

std::string memory_line(double game_t, const HeapStatsMib& heap, const CanvasMemoryStats& canvas,
                        const TextureMemoryStats& textures) {
    return "память " + fixed_text(game_t, 0) + " с: V8 " + std::to_string(heap.used) + " МБ, вне кучи " +
           std::to_string(heap.external) + " МБ; холсты " + std::to_string(canvas.canvases) + " (" +
           mib(canvas.canvas_bytes) + " МБ), картинки " + std::to_string(canvas.images) + " (" +
           mib(canvas.image_bytes) + " МБ), надписи " + std::to_string(canvas.text_sprites) + " (" +
           mib(canvas.text_sprite_bytes) + " МБ), текстуры " + std::to_string(textures.textures) + " (" +
           mib(textures.texture_bytes) + " МБ), геометрии " + std::to_string(textures.geometries);
}

void write_game_frame_lines(uint32_t frame_number, double frame_ms, double t, double game_t, double game_dt,
                            const ScriptRuntime& runtime, const Renderer& renderer) {
    if (frame_number <= timed_frames && env_set("QZ_TIMING")) {
        std::cerr << "запуск: кадр " << frame_number << " игры " << fixed_text(frame_ms, 0) << " мс, с начала "
                  << fixed_text(t * 1000, 0) << " мс" << std::endl;
    }
    if (memory_line_due(game_t, game_dt) && env_set("QZ_MEM")) {
        std::cerr << memory_line(game_t, runtime.heap_stats_mib(), collect_memory_stats(),
                                 texture_memory_stats(renderer))
                  << std::endl;
    }
}

}  // namespace qz
