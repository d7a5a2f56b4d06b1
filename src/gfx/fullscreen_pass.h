#pragma once
// What the bloom and ambient-occlusion passes share: programs that draw one
// full-screen triangle, one fragment stage per entry of a shader text, and
// pipelines without vertex buffers or depth.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gpu/format.h"
#include "gpu/bind_group.h"
#include "gpu/pipeline.h"
#include "gpu/render_pass.h"
#include "gpu/shader.h"

namespace qz {

// One program per entry: the full-screen vertex stage, and a fragment stage
// of "#define <entry>" followed by the fragment texts.
Result<std::vector<std::shared_ptr<const gpu::Program>>> fullscreen_programs(
    std::span<const std::string_view> fragment_texts, std::span<const std::string_view> entries,
    std::string_view label);

// A pipeline of 3-vertex triangles into one colour target of `format`.
gpu::RenderPipeline fullscreen_pipeline(std::shared_ptr<const gpu::Program> program, gpu::TextureFormat format,
                                        std::optional<gpu::BlendState> blend, const char* label);

// One render pass that draws the full-screen triangle into `target`,
// cleared to `clear` first unless `load` keeps it; answers its draw calls.
uint32_t draw_fullscreen(const char* label, const gpu::TextureView& target, gpu::LoadOp load,
                         std::array<double, 4> clear, const gpu::RenderPipeline& pipeline,
                         const gpu::BindGroup& bind_group);

}  // namespace qz
