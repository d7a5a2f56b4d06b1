/*
 * Paths come from QZ_SOURCE_DIR and QZ_BINARY_DIR, fixed at compile time.
 */
#include "support/paths.h"

namespace qz::test {

std::string source_dir() { return QZ_SOURCE_DIR; }
std::string binary_dir() { return QZ_BINARY_DIR; }
std::string player_path() { return std::string(QZ_BINARY_DIR) + "/qzrt"; }

}  // namespace qz::test
