#pragma once
// The key types that pick one of the 32 scene pipelines and a texture
// sampler for a draw. What each key means is in pipeline_key.h.

#include <cstdint>

namespace qz {

// Bits 0-1 `BlendMode`; 4 `NOZWRITE`; 8 `NOZTEST`; 16 `ZBIAS`.
using PipelineKey = uint8_t;
// 1 `SRGB`; 2 `NEAREST`; 4 `CLAMP`.
using SamplerKey = uint8_t;

constexpr uint8_t pipeline_key_count = 32;

// The faces a batch's pipeline culls: back faces when every instance shows
// only its front (`FRONT`), front faces when every one shows only its back
// (`BACK`), none otherwise (the shader then drops the faces an instance
// does not show). Each pipeline key has a pipeline per mode.
enum class FaceCull : uint8_t { none = 0, back = 1, front = 2 };
constexpr uint8_t face_cull_count = 3;

}  // namespace qz
