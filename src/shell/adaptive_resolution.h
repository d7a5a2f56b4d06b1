#pragma once
// Adaptive resolution: once per statistics second the scene's render scale
// steps down when frames fall short of the target rate and the script is
// not the bottleneck, and back up when the rate holds or a step down did
// not help.

#include <array>
#include <cstdint>
#include <optional>

namespace qz {

inline constexpr std::array<float, 4> resolution_scales = {1.0f, 0.85f, 0.7f, 0.55f};

// One closed statistics second.
struct ClosedSecond {
    double game_t = 0;      // at the frame that closed it, seconds
    uint32_t frames = 0;    // presented in it
    double script_ms = 0;   // script time summed over it
    uint64_t hidden = 0;    // frames that presented nothing in it
};

class AdaptiveResolution {
public:
    // Answers the new render scale when the level changed.
    std::optional<float> on_second(const ClosedSecond& second, double target_fps);

    uint32_t level() const { return level_; }
    float scale() const { return resolution_scales[level_]; }

private:
    std::optional<float> set_level(uint32_t level);

    uint32_t level_ = 0;
    double last_step_down_t_ = -100;
    double trial_baseline_ = 0;  // frames per second before a step down; 0 = no trial
    double hold_until_ = 0;      // no step down before this game time
    uint32_t up_count_ = 0;      // consecutive seconds at the target rate
};

// The rule runs in this second: not in a benchmark unless QZ_ADAPT is set,
// never with QZ_DPR.
bool adaptive_resolution_enabled(bool benchmark_running);

// QZ_ADAPT_TARGET when it is a number; else the refresh rate with vertical
// sync; else 60.
double adaptive_target_fps(double refresh_hz, bool vsync);

}  // namespace qz
