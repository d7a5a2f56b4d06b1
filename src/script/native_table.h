#pragma once
// The 27 natives of QZN by index, and the dispatcher that runs one.

#include <array>
#include <string_view>

#include "bridge/bridge_value.h"

namespace qz {

inline constexpr std::array<std::string_view, 27> native_names = {
    "log",      "c2d",         "pointerLock", "quit",      "renderTarget", "send",       "audio",
    "audioBuf", "audioTime",   "audioRate",   "measure",   "image",        "c2dGet",     "geo",
    "dropGeo",  "voxWorld",    "voxTables",   "voxMesh",   "clock",        "audioDecode", "audioDecoded",
    "storeLoad", "storeSave",  "dropCanvas",  "dropImage", "audioEnded",   "c2dPng",
};

// Runs the native of that index; an index outside the table answers undefined.
NativeResult dispatch_native_call(int index, const NativeArgs& args);

}  // namespace qz
