#pragma once
// What the shell reports of the canvas machinery: the figures of its memory
// line, and the canvas statistics printed after a benchmark.

#include <cstdint>
#include <string>

#include "canvas/canvas_images.h"

namespace qz {

struct NativeState;

// The thread's native state's figures (the state is made when missing).
CanvasMemoryStats collect_memory_stats();

// The lines after a benchmark: time per canvas command (the largest 8),
// batches with their drawing and parsing time beside the renderer's texture
// uploads, and the six canvases that took longest.
std::string canvas_stats_text(const NativeState& state, double upload_ms, uint64_t uploaded_texels,
                              uint64_t uploads);

// Writes canvas_stats_text of the thread's native state to standard output.
void print_canvas_stats(double upload_ms, uint64_t uploaded_texels, uint64_t uploads);

}  // namespace qz
