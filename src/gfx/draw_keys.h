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

}  // namespace qz
