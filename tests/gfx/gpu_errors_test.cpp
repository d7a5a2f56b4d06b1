#include <gtest/gtest.h>

#include <string>

#include "gfx/gpu_errors.h"

namespace qz {
namespace {

TEST(GpuErrorLines, AValidationErrorShowsItsFirstSixLines) {
    std::string text;
    for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + "\n";
    gpu::GpuError error{gpu::GpuErrorKind::validation, text};
    EXPECT_EQ(gpu_error_line(error),
              "видеокарта: ошибка проверки: line 1 | line 2 | line 3 | line 4 | line 5 | line 6");
}

TEST(GpuErrorLines, CarriageReturnsBeforeLineFeedsAreDropped) {
    EXPECT_EQ(first_lines_joined("a\r\nb\r\nc", 6), "a | b | c");
    EXPECT_EQ(first_lines_joined("one line", 6), "one line");
    EXPECT_EQ(first_lines_joined("a\n\nb\n", 6), "a |  | b");
    EXPECT_EQ(first_lines_joined("", 6), "");
}

TEST(GpuErrorLines, OtherErrorsShowTheirText) {
    gpu::GpuError error{gpu::GpuErrorKind::out_of_memory, "GL_OUT_OF_MEMORY in glTextureStorage2D\nmore"};
    EXPECT_EQ(gpu_error_line(error), "видеокарта: GL_OUT_OF_MEMORY in glTextureStorage2D\nmore");
}

TEST(DeviceLoss, PrintsBothLinesAndExitsWithCodeThree) {
    EXPECT_EXIT(on_device_lost("Unknown", "GPU reset"), ::testing::ExitedWithCode(3),
                "QZQUIT 3 device_lost\nвидеокарта потеряна: Unknown GPU reset\n");
}

}  // namespace
}  // namespace qz
