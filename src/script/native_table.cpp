#include "script/native_table.h"

#include "audio/audio_natives.h"
#include "canvas/canvas_natives.h"
#include "script/bridge_natives.h"
#include "script/geometry_native.h"
#include "script/render_target_native.h"
#include "vox/vox_natives.h"

namespace qz {
namespace {

using Native = NativeResult (*)(const NativeArgs&);

// In the order of native_names.
constexpr std::array<Native, native_names.size()> natives = {
    log_native,           // log
    canvas_c2d_native,    // c2d
    pointer_lock_native,  // pointerLock
    quit_native,          // quit
    render_target_native, // renderTarget
    send_native,          // send
    audio_native,         // audio
    audio_buf_native,     // audioBuf
    audio_time_native,    // audioTime
    audio_rate_native,    // audioRate
    canvas_measure_native, // measure
    canvas_image_native,  // image
    canvas_get_native,    // c2dGet
    geo_native,           // geo
    drop_geo_native,      // dropGeo
    vox_world_native,     // voxWorld
    vox_tables_native,    // voxTables
    vox_mesh_native,      // voxMesh
    clock_native,         // clock
    audio_decode_native,  // audioDecode
    audio_decoded_native, // audioDecoded
    store_load_native,    // storeLoad
    store_save_native,    // storeSave
    drop_canvas_native,   // dropCanvas: forgets the canvas, then queues its texture
    drop_image_native,    // dropImage
    audio_ended_native,   // audioEnded
    canvas_png_native,    // c2dPng
};

}  // namespace

NativeResult dispatch_native_call(int index, const NativeArgs& args) {
    if (index < 0 || static_cast<size_t>(index) >= natives.size()) return Undefined{};
    return natives[static_cast<size_t>(index)](args);
}

}  // namespace qz
