#include "script/native_table.h"

#include "script/bridge_natives.h"
#include "script/geometry_native.h"

namespace qz {
namespace {

using Native = NativeResult (*)(const NativeArgs&);

// Natives whose module is not in this build yet answer undefined.
NativeResult not_available(const NativeArgs&) { return Undefined{}; }

NativeResult audio_ended_without_engine(const NativeArgs&) { return std::vector<double>{}; }

// In the order of native_names.
constexpr std::array<Native, native_names.size()> natives = {
    log_native,         // log
    not_available,      // c2d
    pointer_lock_native,
    quit_native,
    not_available,      // renderTarget
    send_native,
    not_available,      // audio
    not_available,      // audioBuf
    not_available,      // audioTime
    not_available,      // audioRate
    not_available,      // measure
    not_available,      // image
    not_available,      // c2dGet
    geo_native,
    drop_geo_native,
    not_available,      // voxWorld
    not_available,      // voxTables
    not_available,      // voxMesh
    clock_native,
    not_available,      // audioDecode
    not_available,      // audioDecoded
    store_load_native,
    store_save_native,
    drop_canvas_native,
    drop_image_native,
    audio_ended_without_engine,
    not_available,      // c2dPng
};

}  // namespace

NativeResult dispatch_native_call(int index, const NativeArgs& args) {
    if (index < 0 || static_cast<size_t>(index) >= natives.size()) return Undefined{};
    return natives[static_cast<size_t>(index)](args);
}

}  // namespace qz
