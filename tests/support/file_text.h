#pragma once
// Reading a whole file in a test.

#include <string>

namespace qz::test {

// The file's bytes as they are; empty when it cannot be read.
std::string file_text(const std::string& path);

}  // namespace qz::test
