// Freed large blocks leave the process's resident memory.

#include "base/large_blocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/resident_memory.h"

namespace qz {
namespace {

// A block with every page written; the read keeps the compiler from
// leaving the block out.
void* touched_block(size_t bytes) {
    void* block = std::malloc(bytes);
    if (block == nullptr) return nullptr;
    std::memset(block, 1, bytes);
    EXPECT_EQ(static_cast<volatile char*>(block)[bytes - 1], 1);
    return block;
}

TEST(LargeBlocks, AFreedBlockLeavesResidentMemoryAfterALargerOneWasFreed) {
    return_large_blocks_when_freed();
    // Freeing a 24 MiB block would raise glibc's own threshold to 24 MiB;
    // the 16 MiB block after it would then come from the heap and stay.
    std::free(touched_block(size_t{24} << 20));
    const size_t before = test::resident_bytes();
    void* block = touched_block(size_t{16} << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(test::resident_bytes(), before + (size_t{15} << 20));
    // A small block made after it keeps the heap from shrinking at its end.
    void* small = std::malloc(64);
    std::free(block);
    EXPECT_LT(test::resident_bytes(), before + (size_t{4} << 20));
    std::free(small);
}

}  // namespace
}  // namespace qz
