// Cost of the renderer's first frame path at 1280 × 720: set-up (context,
// shaders and pipelines), a cleared frame drawn and presented, the same off
// screen (waiting for the GPU), a frame that changes nothing (it keeps the
// image on screen), and reading the frame back as RGBA. Medians of 60
// frames. Run under a display (xvfb-run) with a warm MESA_SHADER_CACHE_DIR.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "gpu/device.h"
#include "bench_figures.h"

namespace {

struct Figures {
    double setup_ms = 0;
    double frame_ms = 0;
    double kept_ms = 0;
    double read_back_ms = 0;
};

bool measure(SDL_Window* window, Figures& figures) {
    auto start = std::chrono::steady_clock::now();
    auto renderer = qz::Renderer::create(window, false);
    figures.setup_ms = qz::bench::ms_since(start);
    if (!renderer) {
        std::fprintf(stderr, "видеокарта: %s\n", renderer.error().c_str());
        return false;
    }
    std::vector<float> head(qz::frame_header_floats, 0.0f);
    head[qz::header_slot::background] = 0.3f;
    std::vector<double> frames;
    std::vector<double> kept;
    std::vector<double> reads;
    for (int i = 0; i < 65; ++i) {
        // Every other frame is drawn: the one between changes nothing.
        renderer.value()->forget_presented_frame();
        start = std::chrono::steady_clock::now();
        (void)renderer.value()->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f);
        double frame = qz::bench::ms_since(start);
        start = std::chrono::steady_clock::now();
        (void)renderer.value()->render_frame(head, {}, {}, {}, qz::native_state(), 1.0f);
        const double kept_frame = qz::bench::ms_since(start);
        start = std::chrono::steady_clock::now();
        qz::FramePixels pixels = renderer.value()->read_frame_pixels();
        double read = qz::bench::ms_since(start);
        if (i >= 5) {
            frames.push_back(frame);
            kept.push_back(kept_frame);
            reads.push_back(read);
        }
        if (pixels.rgba.empty()) return false;
    }
    figures.frame_ms = qz::bench::median(frames);
    figures.kept_ms = qz::bench::median(kept);
    figures.read_back_ms = qz::bench::median(reads);
    return true;
}

}  // namespace

int main() {
    SDL_Init(SDL_INIT_VIDEO);
    qz::gpu::set_window_gl_attributes();
    SDL_Window* window = SDL_CreateWindow("frame", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    Figures presented;
    Figures offscreen;
    unsetenv("QZ_OFFSCREEN");
    bool ok = measure(window, presented);
    setenv("QZ_OFFSCREEN", "1", 1);
    ok = ok && measure(window, offscreen);
    if (ok) {
        std::printf("set-up              %7.2f ms\n", presented.setup_ms);
        std::printf("clear + present     %7.2f ms/frame\n", presented.frame_ms);
        std::printf("clear + wait (off)  %7.2f ms/frame\n", offscreen.frame_ms);
        std::printf("unchanged frame     %7.2f ms/frame\n", presented.kept_ms);
        std::printf("read-back RGBA      %7.2f ms\n", presented.read_back_ms);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return ok ? 0 : 1;
}
