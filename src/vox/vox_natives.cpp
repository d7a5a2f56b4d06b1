/*
 * Three natives that forward script calls to the per-thread voxel store, the table parser and the
 * mesher. Each catches allocation failure and answers with an empty view, 0 or empty bytes instead
 * of throwing.
 */
#include "vox/vox_natives.h"

#include <new>

#include "vox/vox_mesh.h"
#include "vox/vox_tables.h"
#include "vox/vox_world.h"

namespace qz {

NativeResult vox_world_native(const NativeArgs& args) {
    VoxWorld& world = thread_vox_world();
    try {
        // The first two arguments are size and height.
        return reset_vox_world(world, to_u32(args[0]), to_u32(args[1]));
    } catch (const std::bad_alloc&) {
        // The store is unchanged; the script gets a view of nothing.
        return NativeView{world.data(), 0, nullptr};
    }
}

NativeResult vox_tables_native(const NativeArgs& args) {
    try {
        Result<VoxTables> tables = parse_vox_tables(to_text(args[0]));
        // Text that does not parse leaves the stored table as it was.
        if (!tables) return 0.0;
        store_vox_tables(std::move(tables).value());
        return 1.0;
    } catch (const std::bad_alloc&) {
        return 0.0;
    }
}

NativeResult vox_mesh_native(const NativeArgs& args) {
    const VoxWorld& world = thread_vox_world();
    try {
        // A store not yet made is passed as null, so the answer is empty.
        return mesh_chunk_with_overrides(world.made ? &world : nullptr, stored_vox_tables(), to_i32(args[0]),
                                         to_i32(args[1]), as_u32_list(args[2]), as_u32_list(args[3]),
                                         as_float_list(args[4]));
    } catch (const std::bad_alloc&) {
        return std::vector<uint8_t>{};
    }
}

}  // namespace qz
