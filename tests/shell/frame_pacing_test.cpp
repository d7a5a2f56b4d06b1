/*
 * Checks FramePacer, which turns a refresh rate into a frame period and names when the next frame
 * should start after each finished one. Without vsync it keeps a fixed schedule, restarting it
 * after a frame more than a period late; with vsync it starts at once. After a frame that
 * presented nothing it waits 8 ms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/frame_pacing.h"

namespace qz {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A zero time point, so expected times are plain offsets from it.
constexpr Clock::time_point origin{};

double period_ms(const FramePacer& pacer) {
    return std::chrono::duration<double, std::milli>(pacer.period()).count();
}

TEST(FramePacer, TheRefreshRateSetsThePeriodAndUnknownRatesCountAs60Hz) {
    struct Case {
        double hz;
        double ms;
    };
    for (const Case c : {Case{60, 1000.0 / 60}, Case{144, 1000.0 / 144}, Case{0, 1000.0 / 60},
                         Case{-30, 1000.0 / 60}, Case{std::numeric_limits<double>::quiet_NaN(), 1000.0 / 60},
                         Case{std::numeric_limits<double>::infinity(), 1000.0 / 60}}) {
        // Zero, negative, NaN and infinite rates all fall back to the 60 Hz period of about 16.67
        // ms.
        EXPECT_NEAR(period_ms(FramePacer(c.hz)), c.ms, 1e-6) << c.hz;
    }
}

TEST(FramePacer, WithoutVsyncFramesStartOnAFixedScheduleHoweverLongTheyTook) {
    FramePacer pacer(60);
    pacer.start(origin);
    EXPECT_EQ(pacer.next_frame_at(), origin);
    // Frames that end anywhere within their period, and wake-ups that come
    // late, do not move the schedule.
    const int end_ms[] = {2, 15, 20, 40, 51};
    for (int frame = 1; frame <= 5; ++frame) {
        pacer.frame_done(origin + milliseconds(end_ms[frame - 1]), true, false);
        // The start after frame n stays at origin + n periods. For example, the third frame ends
        // at 20 ms, yet the next one still starts at 50 ms.
        EXPECT_EQ(pacer.next_frame_at(), origin + frame * pacer.period()) << frame;
    }
}

TEST(FramePacer, AFrameMoreThanAPeriodLateStartsANewSchedule) {
    FramePacer pacer(60);
    pacer.start(origin);
    const Clock::time_point late = origin + milliseconds(100);
    pacer.frame_done(late, true, false);
    // 100 ms is six periods past the start, so the next frame starts at once and later starts
    // count from there.
    EXPECT_EQ(pacer.next_frame_at(), late);
    pacer.frame_done(late + milliseconds(3), true, false);
    EXPECT_EQ(pacer.next_frame_at(), late + pacer.period());
}

TEST(FramePacer, VsyncPacesByItselfAndAFrameThatPresentedNothingWaits8Ms) {
    FramePacer pacer(60);
    pacer.start(origin);
    const Clock::time_point end = origin + microseconds(16'900);
    // The last argument turns vsync on, so the next frame may start right away. When the middle
    // argument is false, the frame presented nothing and waits 8 ms, with or without vsync.
    pacer.frame_done(end, true, true);
    EXPECT_EQ(pacer.next_frame_at(), end);
    pacer.frame_done(end, false, false);
    EXPECT_EQ(pacer.next_frame_at(), end + milliseconds(8));
    pacer.frame_done(end, false, true);
    EXPECT_EQ(pacer.next_frame_at(), end + milliseconds(8));
    // Presenting again continues one period after the hidden wait.
    pacer.frame_done(end + milliseconds(9), true, false);
    EXPECT_EQ(pacer.next_frame_at(), end + milliseconds(8) + pacer.period());
}

}  // namespace
}  // namespace qz
