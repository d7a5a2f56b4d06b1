#include "script/game_lines.h"

#include <chrono>
#include <iostream>

#include "base/standard_output.h"
#include "base/text.h"

namespace qz {

std::string game_log_lines(std::string_view text) {
    // A lone CR breaks a line for some readers too, so it also gets the
    // prefix after it; CR LF counts as one break. Every other line break a
    // reader may know is escaped first.
    const std::string escaped = log_line_text(text);
    std::string lines = "[игра] ";
    lines.reserve(escaped.size() + 16);
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        lines.push_back(c);
        const bool crlf = c == '\r' && i + 1 < escaped.size() && escaped[i + 1] == '\n';
        if ((c == '\n' || c == '\r') && !crlf) lines += "[игра] ";
    }
    lines.push_back('\n');
    return lines;
}

void write_game_log(std::string_view text) { write_standard_output(game_log_lines(text)); }

void write_host_message(std::string_view text) { write_standard_output("QZMSG " + one_line_text(text) + '\n'); }

int quit_exit_code(int code) { return code >= 1 && code <= 255 ? code : 1; }

void quit_now(int code, std::string_view reason) {
    std::cerr << "QZQUIT " << code << ' ' << one_line_text(reason) << std::endl;
    end_process_now(quit_exit_code(code));
}

double clock_ms() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point clock_start = Clock::now();
    return std::chrono::duration<double, std::milli>(Clock::now() - clock_start).count();
}

}  // namespace qz
