#include "shell/adaptive_resolution.h"

#include <algorithm>

#include "base/env.h"
#include "shell/command_line.h"

namespace qz {
namespace {

// Seconds of game time before the rule starts, after a step down before
// its trial is judged, between a step down and a step up, and of the hold
// after a step down that did not help.
constexpr double warm_up_seconds = 3;
constexpr double trial_seconds = 1.5;
constexpr double step_up_after_seconds = 8;
constexpr double hold_seconds = 30;
constexpr uint32_t seconds_before_step_up = 5;

}  // namespace

std::optional<float> AdaptiveResolution::set_level(uint32_t level) {
    level_ = level;
    return resolution_scales[level_];
}

std::optional<float> AdaptiveResolution::on_second(const ClosedSecond& second, double target_fps) {
    if (second.game_t <= warm_up_seconds || second.hidden > 0) return std::nullopt;
    const double t = second.game_t;
    const double fps = second.frames;
    const double script_ms_per_frame = second.script_ms / std::max(fps, 1.0);
    const auto top_level = static_cast<uint32_t>(resolution_scales.size() - 1);

    // A step down is judged once: back up when it gained less than 5 %.
    if (trial_baseline_ > 0 && t - last_step_down_t_ >= trial_seconds) {
        std::optional<float> scale;
        if (fps < trial_baseline_ * 1.05 && level_ > 0) {
            scale = set_level(level_ - 1);
            hold_until_ = t + hold_seconds;
        }
        trial_baseline_ = 0;
        return scale;
    }

    if (fps < 0.85 * target_fps && script_ms_per_frame < 600 / target_fps && trial_baseline_ == 0 &&
        t >= hold_until_ && level_ < top_level) {
        trial_baseline_ = fps;
        up_count_ = 0;
        last_step_down_t_ = t;
        return set_level(level_ + 1);
    }

    if (trial_baseline_ == 0 && fps >= 0.95 * target_fps) {
        if (++up_count_ >= seconds_before_step_up && level_ > 0 && t - last_step_down_t_ >= step_up_after_seconds) {
            up_count_ = 0;
            return set_level(level_ - 1);
        }
        return std::nullopt;
    }

    up_count_ = 0;
    return std::nullopt;
}

bool adaptive_resolution_enabled(bool benchmark_running) {
    if (benchmark_running && !env_set("QZ_ADAPT")) return false;
    return !env_set("QZ_DPR");
}

double adaptive_target_fps(double refresh_hz, bool vsync) {
    if (auto text = env_value("QZ_ADAPT_TARGET")) {
        if (auto target = parse_number(*text)) return *target;
    }
    return vsync ? refresh_hz : 60;
}

}  // namespace qz
