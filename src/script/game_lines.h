#pragma once
// The game's outward lines: console text, host messages, quit, and the
// player's millisecond clock.

#include <string>
#include <string_view>

namespace qz {

// "[игра] " before every physical line of the text (after each line feed,
// carriage return or CR LF), with every other control character and
// U+2028, U+2029 escaped (log_line_text), so that game text can never pass
// for a protocol line, however a reader splits lines.
std::string game_log_lines(std::string_view text);

void write_game_log(std::string_view text);
// "QZMSG {text}", the text kept on its line (one_line_text).
void write_host_message(std::string_view text);

// The exit code for a quit code other than 0: itself in 1..255, else 1.
int quit_exit_code(int code);

// Writes "QZQUIT {code} {reason}" to standard error, the reason kept on its
// line, and ends the process.
[[noreturn]] void quit_now(int code, std::string_view reason);

// Milliseconds since the first call, with sub-millisecond resolution.
double clock_ms();

}  // namespace qz
