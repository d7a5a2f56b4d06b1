#pragma once
// The scene shader's programs, built from the embedded GLSL once at set-up:
// scene draws, shadow maps and the sky. Each stage is the shared part
// (Frame uniform and colour functions) followed by the stage's own text.

#include <memory>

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

// The "ui" program of screen layers and the upscale pass (vs, fs).
Result<std::shared_ptr<const gpu::Program>> build_ui_program();

}  // namespace qz
