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
constexpr uint32_t pass_uniform_binding = 0;   // bloom `BU` (binding 2), ambient occlusion `U` (binding 1)
constexpr uint32_t bloom_source_unit = 0;      // bloom bright and blur, bindings 0 and 1
constexpr uint32_t bloom_level_unit = 0;       // bloom composite: levels 0-4 on units 0-4 (bindings 3-7)
constexpr uint32_t bloom_frame_unit = 5;       // bloom composite: the frame (binding 8)
constexpr uint32_t ao_depth_unit = 0;          // ambient occlusion `dep`, binding 0
constexpr uint32_t ao_texture_unit = 1;        // ambient occlusion `aot` and `smp`, bindings 2 and 3

}  // namespace qz
