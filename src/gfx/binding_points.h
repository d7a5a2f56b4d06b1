#pragma once
// GL binding points of the renderer's shader resources. The WebGPU group
// and binding each stands for is in its comment; a texture binding and its
// sampler share one texture unit.

#include <cstdint>

namespace qz {

constexpr uint32_t frame_uniform_binding = 0;  // group 0, binding 0 `F`
constexpr uint32_t shadow_map_unit = 0;        // group 0, bindings 1 and 2
constexpr uint32_t lamps_binding = 0;          // group 0, binding 3 `LAMPS`
constexpr uint32_t clusters_binding = 1;       // group 0, binding 4 `CLUSTERS`
constexpr uint32_t cluster_lamps_binding = 2;  // group 0, binding 5 `CL_IDX`
constexpr uint32_t scene_texture_unit = 1;     // group 1, bindings 0 and 1
constexpr uint32_t ui_texture_unit = 0;        // ui group, bindings 0 and 1
constexpr uint32_t ui_uniform_binding = 1;     // ui group, binding 2

}  // namespace qz
