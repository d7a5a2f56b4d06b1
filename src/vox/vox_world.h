#pragma once
// The voxel store: one byte per cell (the block id, 0 for air) of a square
// world, filled by the game's script in place through a Uint8Array view.
// Cell (x, y, z) is byte x + size * (z + size * y).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bridge/bridge_value.h"

namespace qz {

// The store never holds more than 128 MiB; a larger world keeps its size and
// height, and the cells past the buffer read as air.
inline constexpr uint64_t max_vox_cells = 0x8000000;

struct FreeCells {
    void operator()(uint8_t* cells) const;
};
// Shared with the script's views of it: a buffer the world has given up is
// freed once the last view that reaches it is collected.
using CellBuffer = std::shared_ptr<uint8_t[]>;

struct VoxWorld {
    bool made = false;        // false before the first reset
    CellBuffer cells;         // null when the buffer is empty or could not be had
    size_t length = 0;        // bytes in the buffer
    uint32_t size = 0;        // side in cells (x and z)
    uint32_t height = 0;      // layers (y)

    // The buffer's first byte; never null, so that views are always valid.
    uint8_t* data() const;
};

// size * size * height, saturated at the largest 64-bit value.
uint64_t vox_volume(uint32_t size, uint32_t height);

// Clears the world for a new size and height. The same buffer is zeroed when
// its length fits the new volume; otherwise a new zeroed buffer replaces it,
// and the old one lives on only as long as views of it do. Answers a view of
// the buffer that shares it.
NativeView reset_vox_world(VoxWorld& world, uint32_t size, uint32_t height);

// The main thread's store.
VoxWorld& thread_vox_world();

}  // namespace qz
