/*
 * Checks that QZ_DPR can only lower a window's pixel ratio of 1.5, and only to a finite value
 * above 0 with no leading space; any other value leaves the ratio and size as they are.
 */
#include <gtest/gtest.h>

#include "shell/canvas_size.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

TEST(CanvasSizeForWindow, PixelRatioOverrideOnlyLowersTheRatioToAPositiveValue) {
    struct Case {
        const char* dpr;  // null: unset
        double ratio;
        uint32_t width;
        uint32_t height;
    };
    const Case cases[] = {
        {nullptr, 1.5, 2181, 1376}, {"1", 1, 1454, 917}, {"2", 1.5, 2181, 1376},
        {"1.5", 1.5, 2181, 1376},   {"x", 1.5, 2181, 1376}, {" 1", 1.5, 2181, 1376},
        // Only finite ratios above 0 count.
        {"0", 1.5, 2181, 1376},     {"-1", 1.5, 2181, 1376}, {"nan", 1.5, 2181, 1376},
        {"-inf", 1.5, 2181, 1376},
    };
    for (const Case& c : cases) {
        test::ScopedEnv dpr("QZ_DPR", c.dpr);
        // With QZ_DPR=1, 2181 × 1 / 1.5 gives 1454 and 1376 / 1.5 ≈ 917.3 gives 917.
        const CanvasSize size = canvas_size_for_window(1.5, 2181, 1376);
        EXPECT_EQ(size.ratio, c.ratio) << (c.dpr ? c.dpr : "unset");
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

}  // namespace
}  // namespace qz
