/*
 * Turns GPU errors into lines on standard error. Validation errors keep up to six lines of the
 * driver's message joined on one line, and other kinds pass the message whole through
 * one_line_text. A lost device prints a marker line and the reason, then ends the process with
 * code 3. Each write is flushed at once so the text is out before anything else happens.
 */
#include "gfx/gpu_errors.h"

#include <cstdio>

#include "base/standard_output.h"
#include "base/text.h"

namespace qz {

std::string first_lines_joined(std::string_view text, size_t count) {
    std::string joined;
    size_t taken = 0;
    size_t start = 0;
    // The test start <= size lets a text reach its last, possibly empty, line. "a\r\nb\n" with
    // count 6 gives "a | b", and an empty text gives "".
    while (taken < count && start <= text.size()) {
        size_t end = text.find('\n', start);
        bool last = end == std::string_view::npos;
        std::string_view line = text.substr(start, last ? std::string_view::npos : end - start);
        if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (last && line.empty() && taken > 0) break;  // a final line feed ends the text
        if (taken > 0) joined += " | ";
        joined += line;
        ++taken;
        if (last) break;
        start = end + 1;
    }
    return joined;
}

std::string gpu_error_line(const gpu::GpuError& error) {
    // The driver's text stays on its line.
    if (error.kind == gpu::GpuErrorKind::validation)
        return "видеокарта: ошибка проверки: " + one_line_text(first_lines_joined(error.message, 6));
    return "видеокарта: " + one_line_text(error.message);
}

void on_gpu_error(const gpu::GpuError& error) {
    std::string line = gpu_error_line(error) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void on_device_lost(const std::string& reason, const std::string& message) {
    // The marker line comes first, on its own line, ahead of the readable reason, and both are
    // flushed before the process ends.
    std::string lines = "QZQUIT 3 device_lost\nвидеокарта потеряна: " + one_line_text(reason + " " + message) + "\n";
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
    end_process_now(3);
}

}  // namespace qz
