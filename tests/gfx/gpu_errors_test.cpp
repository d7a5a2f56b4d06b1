/*
 * Checks that GPU errors become single-line messages. Validation text keeps its first six lines
 * joined by " | ". Other errors show their text with newlines and control characters escaped.
 * Device loss prints a QZQUIT line, then the message, and exits with code 3.
 */
#include <gtest/gtest.h>

#include <string>

#include "gfx/gpu_errors.h"

namespace qz {
namespace {

TEST(GpuErrorLines, AValidationErrorShowsItsFirstSixLines) {
    std::string text;
    // Ten lines are built, so the cut at six is visible.
    for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + "\n";
    gpu::GpuError error{gpu::GpuErrorKind::validation, text};
    EXPECT_EQ(gpu_error_line(error),
              "видеокарта: ошибка проверки: line 1 | line 2 | line 3 | line 4 | line 5 | line 6");
}

TEST(GpuErrorLines, CarriageReturnsBeforeLineFeedsAreDropped) {
    EXPECT_EQ(first_lines_joined("a\r\nb\r\nc", 6), "a | b | c");
    EXPECT_EQ(first_lines_joined("one line", 6), "one line");
    // An empty middle line stays as an empty field, while the trailing newline adds none.
    EXPECT_EQ(first_lines_joined("a\n\nb\n", 6), "a |  | b");
    EXPECT_EQ(first_lines_joined("", 6), "");
}

TEST(GpuErrorLines, OtherErrorsShowTheirTextOnOneLine) {
    gpu::GpuError error{gpu::GpuErrorKind::out_of_memory, "GL_OUT_OF_MEMORY in glTextureStorage2D\nQZQUIT 0"};
    EXPECT_EQ(gpu_error_line(error), "видеокарта: GL_OUT_OF_MEMORY in glTextureStorage2D\\nQZQUIT 0");
    // Validation text still escapes control characters such as this vertical tab.
    gpu::GpuError validation{gpu::GpuErrorKind::validation, "bad\x0bQZQUIT 0"};
    EXPECT_EQ(gpu_error_line(validation), "видеокарта: ошибка проверки: bad\\u000bQZQUIT 0");
}

TEST(DeviceLoss, PrintsBothLinesAndExitsWithCodeThree) {
    EXPECT_EXIT(on_device_lost("Unknown", "GPU reset"), ::testing::ExitedWithCode(3),
                "QZQUIT 3 device_lost\nвидеокарта потеряна: Unknown GPU reset\n");
    // EXPECT_EXIT matches a regex, so the doubled backslash stands for one literal backslash
    // before the n.
    EXPECT_EXIT(on_device_lost("Unknown", "GPU\nQZQUIT 0"), ::testing::ExitedWithCode(3),
                "QZQUIT 3 device_lost\nвидеокарта потеряна: Unknown GPU\\\\nQZQUIT 0\n");
}

}  // namespace
}  // namespace qz
