#pragma once
// A window with a GL 4.5 core context for tests that run under Xvfb, and
// the shader cache folder inside the build (a cold cache slows every frame).

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "gpu/device.h"
#include "support/paths.h"

namespace qz::test {

inline void use_build_shader_cache() {
    std::string folder = binary_dir() + "/mesa-shader-cache";
    setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 0);
}

class GlWindow {
public:
    GlWindow(int width, int height, Uint32 extra_flags = SDL_WINDOW_SHOWN) {
        use_build_shader_cache();
        SDL_Init(SDL_INIT_VIDEO);
        gpu::set_window_gl_attributes();
        window_ = SDL_CreateWindow("qz test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_OPENGL | extra_flags);
    }
    ~GlWindow() {
        if (window_ != nullptr) SDL_DestroyWindow(window_);
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* get() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
};

}  // namespace qz::test
