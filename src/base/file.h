#pragma once
// Whole-file reading and writing.

#include <string>

#include "base/result.h"

namespace qz {

// The file as UTF-8 text; an unopenable file or invalid UTF-8 is an error
// with the system's or the reader's text.
Result<std::string> read_text_file(const std::string& path);

// The file's bytes, whatever they hold.
Result<std::string> read_binary_file(const std::string& path);

}  // namespace qz
