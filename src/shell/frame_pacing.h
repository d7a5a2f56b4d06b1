#pragma once
// When the next frame may start. With vertical sync the wait for the swap
// paces the frames; without it (Xvfb, QZ_NOVSYNC, off screen) frames start
// one display refresh apart, on a fixed schedule so that late wake-ups do
// not slow the rate down. A frame that presented nothing waits 8 ms.

#include <chrono>

namespace qz {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // A refresh rate that is not a positive finite number counts as 60 Hz.
    explicit FramePacer(double refresh_hz);

    // The first frame may start at `now`.
    void start(Clock::time_point now);

    // After a frame that ended at `now`: `presented` when it reached the
    // screen (or the off-screen target), `vsync_waited` when presenting
    // waited for the display.
    void frame_done(Clock::time_point now, bool presented, bool vsync_waited);

    Clock::time_point next_frame_at() const { return next_; }
    Clock::duration period() const { return period_; }

private:
    Clock::duration period_;
    Clock::time_point next_{};
};

}  // namespace qz
