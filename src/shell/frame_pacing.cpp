#include "shell/frame_pacing.h"

#include <cmath>

namespace qz {
namespace {

constexpr auto hidden_wait = std::chrono::milliseconds(8);

FramePacer::Clock::duration refresh_period(double refresh_hz) {
    const double hz = std::isfinite(refresh_hz) && refresh_hz > 0 ? refresh_hz : 60;
    return std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::duration<double>(1 / hz));
}

}  // namespace

FramePacer::FramePacer(double refresh_hz) : period_(refresh_period(refresh_hz)) {}

void FramePacer::start(Clock::time_point now) { next_ = now; }

void FramePacer::frame_done(Clock::time_point now, bool presented, bool vsync_waited) {
    if (!presented) {
        next_ = now + hidden_wait;
    } else if (vsync_waited) {
        next_ = now;
    } else {
        // One period after the previous deadline; a frame that ran more than
        // a period late starts a new schedule instead of catching up.
        next_ += period_;
        if (next_ + period_ < now) next_ = now;
    }
}

}  // namespace qz
