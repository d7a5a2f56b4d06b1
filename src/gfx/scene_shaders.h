#pragma once
// The scene shader's programs, built from the embedded GLSL once at set-up:
// scene draws, shadow maps and the sky. Each stage is the shared part
// (colour functions, Frame uniform) followed by the stage's own text.

#include <memory>
#include <span>
#include <string_view>

#include "base/result.h"
#include "gpu/shader.h"

namespace qz {

struct SceneShaders {
    std::shared_ptr<const gpu::Program> scene;   // vs_main, fs_main
    std::shared_ptr<const gpu::Program> shadow;  // vs_shadow, no fragment stage
    std::shared_ptr<const gpu::Program> sky;     // vs_sky, fs_sky
};

// Compile and link failures answer the driver's log.
Result<SceneShaders> build_scene_shaders();

// A program from GLSL 4.50 texts: each stage is the "#version" line followed
// by its texts in order; no fragment texts link a vertex stage alone.
Result<std::shared_ptr<const gpu::Program>> link_program(std::span<const std::string_view> vertex,
                                                         std::span<const std::string_view> fragment,
                                                         std::string_view label);
// A program from one vertex and one fragment text.
Result<std::shared_ptr<const gpu::Program>> link_program(std::string_view vertex, std::string_view fragment,
                                                         std::string_view label);

// The "ui" program of screen layers and the upscale pass (vs, fs).
Result<std::shared_ptr<const gpu::Program>> build_ui_program();

}  // namespace qz
