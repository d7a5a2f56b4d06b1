#pragma once
// The voxel natives: QZN.voxWorld, QZN.voxTables and QZN.voxMesh. Each takes
// its arguments as converted by the bridge and never throws.

#include "bridge/bridge_value.h"

namespace qz {

// size, height (unsigned 32-bit): clears the store; a Uint8Array view over
// its cells. The memory stays valid for the rest of the thread's life.
NativeResult vox_world_native(const NativeArgs& args);

// description (text): the number 1 when it was stored, 0 when it is not JSON.
NativeResult vox_tables_native(const NativeArgs& args);

// cx, cz (signed 32-bit), cells, ids (unsigned 32-bit lists), levels (float
// list): the chunk's mesh bytes, empty before the store and the table exist.
NativeResult vox_mesh_native(const NativeArgs& args);

}  // namespace qz
