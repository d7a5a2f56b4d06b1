/*
 * Builds and runs full-screen passes. fullscreen_programs links one program per entry name, each
 * with a define line placed before the shared fragment texts. fullscreen_pipeline wraps one of
 * those programs in a pipeline with a single colour target and an optional blend. draw_fullscreen
 * opens one render pass over a target, binds that pipeline and one bind group, and draws three
 * vertices. Programs are made first, then pipelines from them, and draw_fullscreen is called with
 * the results.
 */
#include "gfx/fullscreen_pass.h"

#include <array>
#include <string>

#include "gfx/scene_shaders.h"
#include "qz_shaders.h"

namespace qz {

Result<std::vector<std::shared_ptr<const gpu::Program>>> fullscreen_programs(
    std::span<const std::string_view> fragment_texts, std::span<const std::string_view> entries,
    std::string_view label) {
    const std::array<std::string_view, 1> vertex{shaders::fullscreen_vert_glsl};
    std::vector<std::shared_ptr<const gpu::Program>> programs;
    for (std::string_view entry : entries) {
        // The define comes first so the fragment texts can choose their entry with preprocessor
        // tests; an entry X makes the fragment stage start with "#define X" and a line feed.
        const std::string define = "#define " + std::string(entry) + "\n";
        std::vector<std::string_view> fragment{define};
        fragment.insert(fragment.end(), fragment_texts.begin(), fragment_texts.end());
        auto program = link_program(vertex, fragment, label);
        // The first link failure ends the whole call, and the programs already linked are dropped
        // with the vector.
        if (!program) return Error{program.error()};
        programs.push_back(std::move(program).value());
    }
    return programs;
}

gpu::RenderPipeline fullscreen_pipeline(std::shared_ptr<const gpu::Program> program, gpu::TextureFormat format,
                                        std::optional<gpu::BlendState> blend, const char* label) {
    gpu::RenderPipelineDesc desc;
    desc.program = std::move(program);
    desc.color_format = format;
    desc.blend = blend;
    desc.label = label;
    return gpu::RenderPipeline(std::move(desc));
}

uint32_t draw_fullscreen(const char* label, const gpu::TextureView& target, gpu::LoadOp load,
                         std::array<double, 4> clear, const gpu::RenderPipeline& pipeline,
                         const gpu::BindGroup& bind_group) {
    gpu::RenderPassDesc desc;
    desc.label = label;
    desc.color = gpu::ColorAttachment{target, std::nullopt, load, gpu::StoreOp::store, clear};
    gpu::RenderPass pass(desc);
    pass.set_pipeline(pipeline);
    pass.set_bind_group(bind_group);
    // Three vertices, one instance and no vertex buffer, so the triangle's positions come from the
    // vertex stage alone.
    pass.draw(3, 1);
    pass.end();
    // The pass is ended before its counter is read, so the count covers every draw recorded in it.
    return pass.draw_calls();
}

}  // namespace qz
