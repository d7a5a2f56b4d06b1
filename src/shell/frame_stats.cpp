/*
 * FrameStatistics gathers per-frame measurements. after_render adds each frame to running totals
 * and per-second counters, close_second moves a finished second into the frames-per-second history
 * and the adaptive resolution rule, and benchmark_report turns the totals into averages. start
 * must come first because seconds are measured from last_second_. Frames that presented nothing
 * count only as hidden.
 */
#include "shell/frame_stats.h"

#include <algorithm>
#include <numeric>

#include "base/env.h"
#include "base/number.h"

namespace qz {
namespace {

// Frames before this game time warm up and are not counted.
constexpr double counted_after_seconds = 3;
// A frame step longer than 50 ms counts as a hitch for the QZ_HITCH line.
constexpr double hitch_seconds = 0.05;
// A benchmark whose window presents nothing this long past its end gives up.
constexpr double hidden_limit_seconds = 30;

}  // namespace

void FrameStatistics::start(Clock::time_point now, double refresh_hz) {
    last_second_ = now;
    refresh_hz_ = refresh_hz;
}

FrameVerdict FrameStatistics::after_render(const FrameSample& frame, std::ostream& diagnostics) {
    FrameVerdict verdict;
    // This is summed before the presented check, so hidden frames add script time too. The
    // adaptive rule skips any second that had a hidden frame.
    second_js_ms_ += frame.script_ms;

    if (!frame.presented) {
        ++second_hidden_;
        ++hidden_total_;
        // This applies only while a benchmark runs, because bench_seconds_ drops to 0 when it
        // ends. For example, a 20 s benchmark gives up at a hidden frame past 50 s of game time.
        if (bench_seconds_ > 0 && frame.game_t > bench_seconds_ + hidden_limit_seconds) {
            diagnostics << "окно закрыто — замер не получился" << std::endl;
            verdict.next = FrameVerdict::Next::give_up;
        }
        return verdict;
    }

    if (frame.game_t > counted_after_seconds) {
        js_sum_ += frame.script_ms;
        // The render time minus its acquire part counts as drawing work. The acquire part, which
        // includes the vsync wait, is kept apart as waiting.
        gfx_sum_ += frame.render_ms - frame.acquire_ms;
        wait_sum_ += frame.acquire_ms;
        uploads_sum_ += frame.layer_uploads;
        ++frames_counted_;
        worst_frame_ms_ = std::max(worst_frame_ms_, frame.game_dt * 1000);
    }
    if (frame.game_dt > hitch_seconds && env_set("QZ_HITCH")) {
        diagnostics << "рывок " << fixed_text(frame.game_t, 1) << " с: кадр " << fixed_text(frame.game_dt * 1000, 0)
                    << " мс (игра " << fixed_text(frame.script_ms, 0) << ", рисование "
                    << fixed_text(frame.render_ms, 0) << ", загрузок " << frame.layer_uploads << ")" << std::endl;
    }
    ++second_frames_;
    // A second closes by wall-clock time from last_second_, not by game time, and only on
    // presented frames.
    if (frame.frame_start - last_second_ >= std::chrono::seconds(1)) close_second(frame, verdict, diagnostics);

    if (bench_seconds_ > 0 && frame.game_t > bench_seconds_) {
        // Cleared so the report is asked for only once.
        bench_seconds_ = 0;
        verdict.write_report = true;
        verdict.next = FrameVerdict::Next::end_run;
    }
    return verdict;
}

void FrameStatistics::close_second(const FrameSample& frame, FrameVerdict& verdict, std::ostream& diagnostics) {
    if (env_set("QZ_FPSLOG")) {
        diagnostics << "кадров/с " << second_frames_ << " · t " << fixed_text(frame.game_t, 1) << " · скрыто "
                    << hidden_total_ << " · разрешение " << fixed_text(adaptive_.scale() * 100.0, 0) << " %"
                    << std::endl;
    }
    if (frame.game_t > counted_after_seconds) fps_history_.push_back(second_frames_);
    if (!frame.shot_pending && adaptive_resolution_enabled(bench_seconds_ > 0)) {
        const ClosedSecond second{frame.game_t, second_frames_, second_js_ms_, second_hidden_};
        verdict.render_scale = adaptive_.on_second(second, adaptive_target_fps(refresh_hz_, vsync_));
    }
    second_frames_ = 0;
    last_second_ = frame.frame_start;
    second_js_ms_ = 0;
    second_hidden_ = 0;
}

BenchmarkReport FrameStatistics::benchmark_report(uint32_t draws, uint32_t objects, std::string gpu) const {
    // At least 1, so when no frame was counted the averages come out as 0 instead of dividing by
    // zero.
    const double frames = static_cast<double>(std::max<uint64_t>(frames_counted_, 1));
    BenchmarkReport report;
    report.vsync = vsync_;
    if (!fps_history_.empty()) {
        const double sum = std::accumulate(fps_history_.begin(), fps_history_.end(), 0.0);
        report.fps_avg = sum / static_cast<double>(fps_history_.size());
        report.fps_low = *std::min_element(fps_history_.begin(), fps_history_.end());
    }
    report.js_ms = js_sum_ / frames;
    report.gfx_ms = gfx_sum_ / frames;
    report.cpu_ms = (js_sum_ + gfx_sum_) / frames;
    report.wait_ms = wait_sum_ / frames;
    report.worst_ms = worst_frame_ms_;
    report.hidden_frames = hidden_total_;
    report.ui_uploads_per_frame = static_cast<double>(uploads_sum_) / frames;
    report.draws = draws;
    report.objects = objects;
    report.gpu = std::move(gpu);
    return report;
}

}  // namespace qz
