#pragma once
// The frame loop's statistics: script and render time of the frames after
// the first 3 s, frames presented per second, the worst frame, hidden
// frames; from them the frames-per-second and hitch lines, the adaptive
// resolution and the end of a benchmark run.

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/adaptive_resolution.h"
#include "shell/benchmark_report.h"

namespace qz {

// What one frame measured, taken after its render call.
struct FrameSample {
    std::chrono::steady_clock::time_point frame_start;
    double game_t = 0;
    double game_dt = 0;          // the real step, before the game's 0.05 s cap
    double script_ms = 0;        // bridge lines, input, the game's frame, the quit check
    double render_ms = 0;        // geometry and texture queues, array copies, the render call
    double acquire_ms = 0;       // of the render call: obtaining the surface, the wait for vsync
    uint32_t layer_uploads = 0;  // of the render call
    bool presented = false;
    bool shot_pending = false;   // a screenshot was pending at this frame's decision
};

struct FrameVerdict {
    enum class Next { frame, end_run, give_up };
    Next next = Next::frame;
    std::optional<float> render_scale;  // the adaptive resolution's new scale
    bool write_report = false;          // the benchmark is over: write its report
};

class FrameStatistics {
public:
    using Clock = std::chrono::steady_clock;

    FrameStatistics(double bench_seconds, bool vsync) : bench_seconds_(bench_seconds), vsync_(vsync) {}

    // Game time 0: the first statistics second starts here.
    void start(Clock::time_point now, double refresh_hz);

    // Counts the frame, closes a statistics second when one has passed and
    // decides how the run goes on. Diagnostic lines go to `diagnostics`.
    FrameVerdict after_render(const FrameSample& frame, std::ostream& diagnostics);

    BenchmarkReport benchmark_report(uint32_t draws, uint32_t objects, std::string gpu) const;

    uint64_t uploads_sum() const { return uploads_sum_; }
    uint64_t frames_counted() const { return frames_counted_; }
    const std::vector<uint32_t>& fps_history() const { return fps_history_; }
    const AdaptiveResolution& adaptive() const { return adaptive_; }

private:
    void close_second(const FrameSample& frame, FrameVerdict& verdict, std::ostream& diagnostics);

    double bench_seconds_;
    bool vsync_;
    double refresh_hz_ = 60;
    Clock::time_point last_second_{};
    uint64_t uploads_sum_ = 0;
    uint64_t hidden_total_ = 0;
    double wait_sum_ = 0;
    double js_sum_ = 0;
    double gfx_sum_ = 0;
    uint64_t frames_counted_ = 0;
    double worst_frame_ms_ = 0;
    std::vector<uint32_t> fps_history_;
    uint32_t second_frames_ = 0;
    double second_js_ms_ = 0;
    uint64_t second_hidden_ = 0;
    AdaptiveResolution adaptive_;
};

}  // namespace qz
