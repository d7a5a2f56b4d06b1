#pragma once
// The process's resident memory, for tests that memory is given back.

#include <cstddef>

namespace qz::test {

// Bytes of the process's pages now in memory (/proc/self/statm).
size_t resident_bytes();

}  // namespace qz::test
