#include <gtest/gtest.h>

#include "shell/adaptive_resolution.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

// One closed second: game time, frames, script milliseconds per frame, and
// the scale the controller answers (0: none).
struct Second {
    double t;
    uint32_t frames;
    double script_ms_per_frame;
    float scale = 0;
    uint64_t hidden = 0;
};

void run_seconds(AdaptiveResolution& adaptive, double target, const std::vector<Second>& seconds) {
    for (const Second& s : seconds) {
        const auto scale = adaptive.on_second({s.t, s.frames, s.script_ms_per_frame * s.frames, s.hidden}, target);
        EXPECT_EQ(scale.value_or(0), s.scale) << "t " << s.t;
    }
}

TEST(AdaptiveResolution, AStepDownThatDoesNotHelpIsUndoneAndHeldOffFor30Seconds) {
    AdaptiveResolution adaptive;
    run_seconds(adaptive, 60,
                {
                    {2, 45, 4},            // the first 3 s change nothing
                    {3, 45, 4},
                    {4, 45, 4, 0.85f},     // 45 < 51 and 4 ms < 10 ms: one level down, a trial starts
                    {5, 47, 4},            // under 1.5 s since the step: not judged yet
                    {6, 47, 4, 1.0f},      // 47 < 47.25: back up, held until t = 36
                    {7, 45, 4},
                    {35.5, 45, 4},
                    {36, 45, 4, 0.85f},    // the hold is over
                });
    EXPECT_EQ(adaptive.level(), 1u);
}

TEST(AdaptiveResolution, AStepDownThatHelpsStaysAndTheNextOneFollows) {
    AdaptiveResolution adaptive;
    run_seconds(adaptive, 60,
                {
                    {4, 40, 4, 0.85f},
                    {6, 42, 4},            // 42 ≥ 40 × 1.05: the step stays
                    {7, 42, 4, 0.7f},      // still short of 51: the next level
                    {9, 45, 4},
                    {10, 45, 4, 0.55f},
                    {12, 48, 4},
                    {13, 20, 4},           // the lowest level
                });
    EXPECT_EQ(adaptive.level(), 3u);
}

TEST(AdaptiveResolution, FiveSecondsAtTheTargetStepUpEightSecondsAfterAStepDown) {
    AdaptiveResolution adaptive;
    run_seconds(adaptive, 60,
                {
                    {4, 45, 4, 0.85f},
                    {6, 50, 4},            // the trial passes
                    {7, 58, 4},            // 58 ≥ 57: one second at the rate
                    {8, 55, 4},            // between 51 and 57: the count starts again
                    {9, 58, 4},
                    {10, 58, 4},
                    {11, 58, 4},
                    {12, 58, 4},           // four in a row
                    {13, 58, 4, 1.0f},     // five, and 9 s since the step down
                });
    EXPECT_EQ(adaptive.level(), 0u);

    AdaptiveResolution soon;
    run_seconds(soon, 60,
                {
                    {4, 45, 4, 0.85f},
                    {6, 50, 4},
                    {7, 58, 4}, {8, 58, 4}, {9, 58, 4}, {10, 58, 4},
                    {11, 58, 4},           // five in a row, but 7 s since the step down
                    {12, 58, 4, 1.0f},
                });
}

TEST(AdaptiveResolution, ABusyScriptOrAHiddenFrameChangesNothing) {
    AdaptiveResolution adaptive;
    run_seconds(adaptive, 60,
                {
                    {4, 45, 11},           // 11 ms of script per frame ≥ 10: the script is the bottleneck
                    {5, 45, 4, 0, 1},      // a frame presented nothing in this second
                    {6, 45, 4, 0.85f},     // nothing was reset by the seconds before
                });
    // At 30 frames per second a rate of 25 is short of the target, 26 is not.
    AdaptiveResolution at_thirty;
    run_seconds(at_thirty, 30, {{4, 26, 4}, {5, 25, 4, 0.85f}});
}

TEST(AdaptiveResolution, TheTargetAndTheSwitches) {
    {
        test::ScopedEnv target("QZ_ADAPT_TARGET", "30");
        EXPECT_EQ(adaptive_target_fps(144, true), 30);
    }
    {
        test::ScopedEnv target("QZ_ADAPT_TARGET", "fast");
        EXPECT_EQ(adaptive_target_fps(144, true), 144);
        EXPECT_EQ(adaptive_target_fps(144, false), 60);
    }
    test::ScopedEnv adapt("QZ_ADAPT", nullptr);
    test::ScopedEnv dpr("QZ_DPR", nullptr);
    EXPECT_TRUE(adaptive_resolution_enabled(false));
    EXPECT_FALSE(adaptive_resolution_enabled(true));
    {
        test::ScopedEnv on("QZ_ADAPT", "");
        EXPECT_TRUE(adaptive_resolution_enabled(true));
        test::ScopedEnv ratio("QZ_DPR", "1");
        EXPECT_FALSE(adaptive_resolution_enabled(true));
        EXPECT_FALSE(adaptive_resolution_enabled(false));
    }
}

}  // namespace
}  // namespace qz
