#pragma once
// What the shell reports of the canvas machinery: the figures of its memory
// line, and the canvas statistics printed after a benchmark.

#include <cstdint>
#include <string>

namespace qz {

struct NativeState;

struct CanvasMemoryStats {
    uint64_t canvases = 0;
    uint64_t canvas_bytes = 0;
    uint64_t images = 0;
    uint64_t image_bytes = 0;
    uint64_t text_sprites = 0;
    uint64_t text_sprite_bytes = 0;
};

// The thread's native state's figures (the state is made when missing).
CanvasMemoryStats collect_memory_stats();

// The lines after a benchmark: time per canvas command (the largest 8),
// and batches with their drawing and parsing time beside the renderer's
// texture uploads.
std::string canvas_stats_text(const NativeState& state, double upload_ms, uint64_t uploaded_texels,
                              uint64_t uploads);

// Writes canvas_stats_text of the thread's native state to standard output.
void print_canvas_stats(double upload_ms, uint64_t uploaded_texels, uint64_t uploads);

}  // namespace qz
