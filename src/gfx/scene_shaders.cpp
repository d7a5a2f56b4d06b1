#include "gfx/scene_shaders.h"

#include <array>
#include <string_view>

#include "qz_shaders.h"

namespace qz {

namespace {

Result<gpu::ShaderModule> compile_stage(gpu::ShaderStage stage, std::string_view body, std::string_view label) {
    std::array<std::string_view, 2> sources{shaders::scene_common_glsl, body};
    return gpu::ShaderModule::compile(stage, sources, label);
}

Result<std::shared_ptr<const gpu::Program>> build_program(std::string_view vertex_text,
                                                          std::string_view fragment_text,
                                                          std::string_view label) {
    auto vertex = compile_stage(gpu::ShaderStage::vertex, vertex_text, std::string(label) + " vertex");
    if (!vertex) return Error{vertex.error()};
    if (fragment_text.empty()) return gpu::Program::link(*vertex, nullptr, label);
    auto fragment = compile_stage(gpu::ShaderStage::fragment, fragment_text, std::string(label) + " fragment");
    if (!fragment) return Error{fragment.error()};
    return gpu::Program::link(*vertex, &fragment.value(), label);
}

}  // namespace

Result<std::shared_ptr<const gpu::Program>> build_ui_program() {
    std::array<std::string_view, 1> vertex_text{shaders::ui_vert_glsl};
    std::array<std::string_view, 1> fragment_text{shaders::ui_frag_glsl};
    auto vertex = gpu::ShaderModule::compile(gpu::ShaderStage::vertex, vertex_text, "ui vertex");
    if (!vertex) return Error{vertex.error()};
    auto fragment = gpu::ShaderModule::compile(gpu::ShaderStage::fragment, fragment_text, "ui fragment");
    if (!fragment) return Error{fragment.error()};
    return gpu::Program::link(*vertex, &fragment.value(), "ui");
}

Result<SceneShaders> build_scene_shaders() {
    SceneShaders built;
    auto scene = build_program(shaders::scene_vert_glsl, shaders::scene_frag_glsl, "qz");
    if (!scene) return Error{scene.error()};
    built.scene = std::move(scene).value();
    auto shadow = build_program(shaders::shadow_vert_glsl, {}, "qz shadow");
    if (!shadow) return Error{shadow.error()};
    built.shadow = std::move(shadow).value();
    auto sky = build_program(shaders::sky_vert_glsl, shaders::sky_frag_glsl, "qz sky");
    if (!sky) return Error{sky.error()};
    built.sky = std::move(sky).value();
    return built;
}

}  // namespace qz
