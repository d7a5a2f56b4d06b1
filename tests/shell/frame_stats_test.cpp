/*
 * Drives FrameStatistics with made-up frames at exact nanosecond steps and checks its verdict
 * after each render: go on, end the run with a report, or give up. It also checks the per-second
 * log lines, hitch lines and adaptive render scale it produces, the report's figures, and the
 * one-line JSON that benchmark_report_line prints.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "shell/benchmark_report.h"
#include "shell/frame_stats.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using Clock = FrameStatistics::Clock;
using std::chrono::nanoseconds;

// Frames fed to the statistics at exact nanosecond steps from game time 0.
class FrameFeed {
public:
    FrameFeed(double bench_seconds, bool vsync = true) : stats(bench_seconds, vsync) { stats.start(origin, 60); }

    // One frame `step` after the previous one.
    FrameVerdict frame(nanoseconds step, bool presented = true, bool shot_pending = false) {
        // now advances before sampling, so the first frame already sits one step past 0.
        now += step;
        FrameSample sample;
        sample.frame_start = now;
        sample.game_t = std::chrono::duration<double>(now - origin).count();
        sample.game_dt = std::chrono::duration<double>(step).count();
        // Every sample has 1 ms of script, 3 ms of rendering of which 0.5 ms is acquiring, and 2
        // layer uploads; the report figures below follow from these numbers.
        sample.script_ms = 1;
        sample.render_ms = 3;
        sample.acquire_ms = 0.5;
        sample.layer_uploads = 2;
        sample.presented = presented;
        sample.shot_pending = shot_pending;
        return stats.after_render(sample, lines);
    }
    double t() const { return std::chrono::duration<double>(now - origin).count(); }

    FrameStatistics stats;
    std::ostringstream lines;

private:
    Clock::time_point origin{};
    Clock::time_point now{};
};

// Both steps are exact in binary seconds (1/64 and 1/32 s), so game times add up without drift.
constexpr nanoseconds fast{15'625'000};  // 64 frames per second
constexpr nanoseconds slow{31'250'000};  // 32 frames per second

TEST(FrameStatistics, ABenchmarkCountsTheFramesAfter3SecondsAndEndsAtItsLength) {
    test::ScopedEnv adapt("QZ_ADAPT", nullptr);
    test::ScopedEnv fps_log("QZ_FPSLOG", nullptr);
    FrameFeed feed(10);
    FrameVerdict verdict;
    int frames = 0;
    while (verdict.next == FrameVerdict::Next::frame) {
        // Frames between 5 and 6 s take the slow step, so the second closed at 6 s shows 32.
        verdict = feed.frame(feed.t() >= 5 && feed.t() < 6 ? slow : fast);
        EXPECT_FALSE(verdict.render_scale);  // no adaptive resolution in a benchmark
        ++frames;
    }
    // The report comes from the first frame past 10 s.
    EXPECT_EQ(verdict.next, FrameVerdict::Next::end_run);
    EXPECT_TRUE(verdict.write_report);
    // 10.015625 is the first 1/64 s step past 10.
    EXPECT_DOUBLE_EQ(feed.t(), 10.015625);
    // Seconds closed at 4 to 10 s; the one at exactly 3 s is not counted.
    EXPECT_EQ(feed.stats.fps_history(), (std::vector<uint32_t>{64, 64, 32, 64, 64, 64, 64}));
    // Counted from 3 s on: 128 frames to 5 s, 32 to 6 s, 256 to 10 s, and the one at 10.015625
    // make 417. The average uses 416 frames over the 7 seconds.
    EXPECT_EQ(feed.stats.frames_counted(), 417u);

    const BenchmarkReport report = feed.stats.benchmark_report(12, 345, "gpu");
    EXPECT_DOUBLE_EQ(report.fps_avg, 416.0 / 7);
    EXPECT_EQ(report.fps_low, 32u);
    EXPECT_DOUBLE_EQ(report.js_ms, 1);
    // gfx is render minus acquire, 3 − 0.5 = 2.5; cpu adds the script's 1 ms to give 3.5; wait is
    // the 0.5 ms of acquiring.
    EXPECT_DOUBLE_EQ(report.gfx_ms, 2.5);
    EXPECT_DOUBLE_EQ(report.cpu_ms, 3.5);
    EXPECT_DOUBLE_EQ(report.wait_ms, 0.5);
    // The worst frame is one slow step of 31.25 ms.
    EXPECT_DOUBLE_EQ(report.worst_ms, 31.25);
    EXPECT_DOUBLE_EQ(report.ui_uploads_per_frame, 2);
    EXPECT_EQ(report.hidden_frames, 0u);
    // 2 uploads in each of the 417 counted frames.
    EXPECT_EQ(feed.stats.uploads_sum(), 834u);
    EXPECT_EQ(feed.lines.str(), "");
}

TEST(FrameStatistics, ABenchmarkShorterThanTheWarmUpReportsZeros) {
    FrameFeed feed(2, false);
    while (feed.frame(fast).next == FrameVerdict::Next::frame) {
    }
    // Nothing was counted before the run ended, so every figure is zero, and vsync shows false.
    EXPECT_EQ(benchmark_report_line(feed.stats.benchmark_report(0, 0, "llvmpipe")),
              R"({"where":"qzrt-gl45","vsync":false,"fpsAvg":0.0,"fpsLow":0,"jsMs":0.000,"gfxMs":0.000,)"
              R"("cpuMs":0.000,"waitMs":0.000,"worstMs":0.0,"hiddenFrames":0,"uiUploadsPerFrame":0.00,)"
              R"("draws":0,"objects":0,"gpu":"llvmpipe"})");
}

TEST(FrameStatistics, HiddenFramesCloseNoSecondAndAHiddenBenchmarkGivesUp) {
    test::ScopedEnv fps_log("QZ_FPSLOG", "");
    FrameFeed feed(0);
    while (feed.t() < 2) feed.frame(fast);
    for (int i = 0; i < 100; ++i) feed.frame(fast, false);
    // After 100 hidden frames, the first presented one closes the second at about 3.58 s. It
    // counts only itself as a frame and reports 100 hidden.
    feed.frame(fast);
    EXPECT_EQ(feed.lines.str(),
              "кадров/с 64 · t 1.0 · скрыто 0 · разрешение 100 %\n"
              "кадров/с 64 · t 2.0 · скрыто 0 · разрешение 100 %\n"
              "кадров/с 1 · t 3.6 · скрыто 100 · разрешение 100 %\n");

    test::ScopedEnv quiet("QZ_FPSLOG", nullptr);
    // A benchmark that never presents gives up a little after 31 s, with no report.
    FrameFeed hidden(1);
    FrameVerdict verdict;
    while (verdict.next == FrameVerdict::Next::frame) verdict = hidden.frame(fast, false);
    EXPECT_EQ(verdict.next, FrameVerdict::Next::give_up);
    EXPECT_FALSE(verdict.write_report);
    EXPECT_GT(hidden.t(), 31);
    EXPECT_LT(hidden.t(), 31.02);
    EXPECT_EQ(hidden.lines.str(), "окно закрыто — замер не получился\n");
}

TEST(FrameStatistics, AHitchLineForAFrameOverFiftyMilliseconds) {
    test::ScopedEnv hitch("QZ_HITCH", "");
    FrameFeed feed(0);
    // Exactly 50 ms is not a hitch. The 80 ms frame ending at 0.13 s is one, and the hidden 80 ms
    // frame after it is not reported.
    feed.frame(nanoseconds{50'000'000});
    feed.frame(nanoseconds{80'000'000});
    feed.frame(nanoseconds{80'000'000}, false);  // only presented frames
    EXPECT_EQ(feed.lines.str(), "рывок 0.1 с: кадр 80 мс (игра 1, рисование 3, загрузок 2)\n");
}

TEST(FrameStatistics, AdaptiveResolutionWaitsWhileAScreenshotIsPending) {
    test::ScopedEnv dpr("QZ_DPR", nullptr);
    test::ScopedEnv target("QZ_ADAPT_TARGET", nullptr);
    const nanoseconds step{22'222'222};  // 45 frames per second
    // At 45 frames per second the scale steps to 0.85 within 4.5 s, unless a screenshot is pending
    // on every frame; then no scale is given.
    for (bool shot_pending : {true, false}) {
        FrameFeed feed(0);
        std::optional<float> scale;
        while (feed.t() < 4.5) {
            const FrameVerdict verdict = feed.frame(step, true, shot_pending);
            if (verdict.render_scale) scale = verdict.render_scale;
        }
        EXPECT_EQ(scale, shot_pending ? std::nullopt : std::optional<float>(0.85f));
    }
}

TEST(BenchmarkReport, KeysInOrderAndTextsEscaped) {
    BenchmarkReport report;
    report.fps_avg = 59.96;
    report.fps_low = 41;
    report.js_ms = 1.23456;
    report.gfx_ms = 2;
    report.cpu_ms = 3.2345;
    report.wait_ms = 0.0004;
    report.worst_ms = 33.35;
    report.hidden_frames = 7;
    report.ui_uploads_per_frame = 0.125;
    report.draws = 17;
    report.objects = 3408;
    report.gpu = "Mesa \"llvm\\pipe\"\n";
    // fpsAvg and worstMs get one decimal, the millisecond figures three, and uploads two, so 0.125
    // prints as 0.12. Quotes, backslashes and the newline in the gpu name are escaped.
    EXPECT_EQ(benchmark_report_line(report),
              R"({"where":"qzrt-gl45","vsync":true,"fpsAvg":60.0,"fpsLow":41,"jsMs":1.235,"gfxMs":2.000,)"
              R"("cpuMs":3.235,"waitMs":0.000,"worstMs":33.4,"hiddenFrames":7,"uiUploadsPerFrame":0.12,)"
              R"("draws":17,"objects":3408,"gpu":"Mesa \"llvm\\pipe\"\n"})");
}

}  // namespace
}  // namespace qz
