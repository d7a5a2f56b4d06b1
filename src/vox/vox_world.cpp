#include "vox/vox_world.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qz {
namespace {

thread_local VoxWorld VOX_WORLD;

// What an empty or missing buffer's views point at: a view needs an address.
uint8_t no_cells = 0;

}  // namespace

void FreeCells::operator()(uint8_t* cells) const { std::free(cells); }

uint8_t* VoxWorld::data() const { return cells ? cells.get() : &no_cells; }

uint64_t vox_volume(uint32_t size, uint32_t height) {
    const uint64_t layer = uint64_t{size} * size;  // at most (2^32 - 1)^2: no overflow
    uint64_t volume = 0;
    if (__builtin_mul_overflow(layer, uint64_t{height}, &volume)) return UINT64_MAX;
    return volume;
}

NativeView reset_vox_world(VoxWorld& world, uint32_t size, uint32_t height) {
    const size_t length = static_cast<size_t>(std::min(vox_volume(size, height), max_vox_cells));
    // The buffer is reused whenever it has the length the new world needs,
    // oversized worlds included (they all get the capped length).
    const bool reusable = world.made && world.length == length && (length == 0 || world.cells);
    if (!reusable) {
        // calloc hands out zeroed pages lazily, so a large world costs only
        // the pages the script touches.
        auto* fresh = static_cast<uint8_t*>(std::calloc(std::max<size_t>(length, 1), 1));
        world.cells = fresh ? CellBuffer(fresh, FreeCells{}) : nullptr;
        world.length = fresh ? length : 0;
    } else if (length > 0) {
        std::memset(world.cells.get(), 0, length);
    }
    world.made = true;
    world.size = size;
    world.height = height;
    return NativeView{world.data(), world.length, world.cells};
}

VoxWorld& thread_vox_world() { return VOX_WORLD; }

}  // namespace qz
