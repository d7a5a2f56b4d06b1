/*
 * Compiles GLSL stages by putting the version line before a list of source texts, then links them
 * into programs. Each scene program (scene, shadow, sky) puts the shared colour and scene-common
 * texts before its own stage text. build_scene_shaders builds the three in that order and returns
 * the first failure's error. A program given no fragment texts is linked from its vertex stage
 * alone.
 */
#include "gfx/scene_shaders.h"

#include <array>
#include <string>
#include <vector>

#include "qz_shaders.h"

namespace qz {

namespace {

constexpr std::string_view glsl_version = "#version 450 core\n";

Result<gpu::ShaderModule> compile_stage(gpu::ShaderStage stage, std::span<const std::string_view> texts,
                                        std::string_view label) {
    // The version line has to lead each stage. The other texts follow in the order given, so
    // earlier texts can define what later ones use.
    std::vector<std::string_view> sources{glsl_version};
    sources.insert(sources.end(), texts.begin(), texts.end());
    return gpu::ShaderModule::compile(stage, sources, label);
}

Result<std::shared_ptr<const gpu::Program>> build_scene_program(std::string_view vertex_text,
                                                                std::string_view fragment_text,
                                                                std::string_view label) {
    std::array<std::string_view, 3> vertex{shaders::colour_glsl, shaders::scene_common_glsl, vertex_text};
    std::array<std::string_view, 3> fragment{shaders::colour_glsl, shaders::scene_common_glsl, fragment_text};
    // The fragment array always holds the two shared texts, so the test is on fragment_text. An
    // empty one passes an empty span, which link_program links as a vertex-only program.
    return link_program(vertex, fragment_text.empty() ? std::span<const std::string_view>() : fragment, label);
}

}  // namespace

Result<std::shared_ptr<const gpu::Program>> link_program(std::span<const std::string_view> vertex,
                                                         std::span<const std::string_view> fragment,
                                                         std::string_view label) {
    auto vertex_stage = compile_stage(gpu::ShaderStage::vertex, vertex, std::string(label) + " vertex");
    if (!vertex_stage) return Error{vertex_stage.error()};
    // A null fragment stage links the vertex stage alone. No fragment compile is attempted, so its
    // label is never built.
    if (fragment.empty()) return gpu::Program::link(*vertex_stage, nullptr, label);
    auto fragment_stage = compile_stage(gpu::ShaderStage::fragment, fragment, std::string(label) + " fragment");
    if (!fragment_stage) return Error{fragment_stage.error()};
    return gpu::Program::link(*vertex_stage, &fragment_stage.value(), label);
}

Result<std::shared_ptr<const gpu::Program>> link_program(std::string_view vertex, std::string_view fragment,
                                                         std::string_view label) {
    // Each text becomes a one-element span over the parameter itself. An empty fragment string
    // still gives a non-empty span here, so this overload always compiles a fragment stage.
    return link_program(std::span<const std::string_view>(&vertex, 1), std::span<const std::string_view>(&fragment, 1),
                        label);
}

Result<std::shared_ptr<const gpu::Program>> build_ui_program() {
    return link_program(shaders::ui_vert_glsl, shaders::ui_frag_glsl, "ui");
}

Result<SceneShaders> build_scene_shaders() {
    SceneShaders built;
    auto scene = build_scene_program(shaders::scene_vert_glsl, shaders::scene_frag_glsl, "qz");
    if (!scene) return Error{scene.error()};
    built.scene = std::move(scene).value();
    // No fragment text, so the shadow program is linked from vs_shadow alone.
    auto shadow = build_scene_program(shaders::shadow_vert_glsl, {}, "qz shadow");
    if (!shadow) return Error{shadow.error()};
    built.shadow = std::move(shadow).value();
    auto sky = build_scene_program(shaders::sky_vert_glsl, shaders::sky_frag_glsl, "qz sky");
    if (!sky) return Error{sky.error()};
    built.sky = std::move(sky).value();
    return built;
}

}  // namespace qz
