#include "base/large_blocks.h"

#include <malloc.h>

namespace qz {

void return_large_blocks_when_freed() {
    // A fixed threshold also fixes the heap's trim threshold; twice the
    // block size is what glibc itself pairs with it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(large_block_bytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * large_block_bytes));
}

}  // namespace qz
