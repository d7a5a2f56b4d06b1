/*
 * Reads a whole file in binary mode, with no newline translation.
 */
#include "support/file_text.h"

#include <fstream>
#include <iterator>

namespace qz::test {

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qz::test
