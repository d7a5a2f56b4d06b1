#pragma once
// Large heap blocks go back to the system when they are freed.

#include <cstddef>

namespace qz {

// Blocks of this size and more are mapped one by one and unmapped when
// freed.
constexpr size_t large_block_bytes = size_t{4} << 20;

// Sets the process's allocator so. By default glibc raises its threshold
// for mapped blocks to the size of each mapped block freed (up to 32 MiB)
// and then serves such sizes from its heap, which keeps their pages once
// they are freed: a read-back of a 2048 × 2048 target (16 MiB) would stay
// resident for the rest of the run.
void return_large_blocks_when_freed();

}  // namespace qz
