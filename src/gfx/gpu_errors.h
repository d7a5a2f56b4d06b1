#pragma once
// What the player does with GPU errors that nobody handled and with a lost
// device.

#include <string>
#include <string_view>

#include "gpu/device.h"

namespace qz {

// The first count lines of a text (split at line feeds, a carriage return
// before the line feed removed), joined by " | ".
std::string first_lines_joined(std::string_view text, size_t count);

// The line printed for an uncaptured GPU error, without the newline.
std::string gpu_error_line(const gpu::GpuError& error);

// Prints the error's line on standard error; the process continues.
void on_gpu_error(const gpu::GpuError& error);

// Prints "QZQUIT 3 device_lost" and "видеокарта потеряна: {} {}" on
// standard error and ends the process with code 3.
[[noreturn]] void on_device_lost(const std::string& reason, const std::string& message);

}  // namespace qz
