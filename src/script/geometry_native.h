#pragma once
// QZN.geo: the script's separate attribute arrays become interleaved
// 11-float vertices (position, normal, colour slot, texture coordinates)
// queued for the renderer.

#include <cstdint>
#include <optional>
#include <vector>

#include "bridge/bridge_value.h"
#include "script/native_state.h"

namespace qz {

inline constexpr size_t geometry_vertex_floats = 11;

// Area-weighted vertex normals, one per position triple.
std::vector<float> compute_vertex_normals(const std::vector<float>& positions, const std::vector<uint32_t>& indices);

// The geometry a QZN.geo call describes, or none when the positions are
// not a float list. Prints the index line when an index is out of range.
std::optional<PendingGeometry> build_geometry(const NativeArgs& args);

NativeResult geo_native(const NativeArgs& args);
NativeResult drop_geo_native(const NativeArgs& args);

}  // namespace qz
