// Cost of drawing 10,000 draw records of 50 distinct geometries (boxes of
// 24 vertices) and 50 canvas textures (64 × 64) at 1280 × 720: batching
// alone (sorting, instances, the instance upload), the main thread's CPU
// time of a whole frame (batching and submitting, without waiting for the
// GPU), and the frame time off screen, where each frame waits for the GPU.
// Two mixes: each geometry with its own texture (50 draws), and every
// geometry with every texture (2,500 draws). Medians of 25 frames after 5.
// On llvmpipe the main thread's CPU time includes the driver's own vertex
// processing and binning.
// Run under a display (xvfb-run) with a warm MESA_SHADER_CACHE_DIR.

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "gpu/device.h"
#include "script/native_state.h"
#include "bench_figures.h"

namespace {

// Each record's geometry is i % kinds and, in the every-pair mix, its texture is (i / kinds) %
// kinds. Record 137, for example, gets geometry 37 and texture 2, stored as ids 38 and 3.
constexpr int records = 10000;
constexpr uint32_t kinds = 50;
constexpr uint32_t texture_side = 64;

// Reads the calling thread's CPU clock in milliseconds. Only differences between two calls are
// used, so the clock's origin does not matter.
double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// 50 canvases of one flat colour each, never changing.
class Canvases : public qz::TextureSource {
public:
    // Ids run from 1 to kinds, and each buffer holds 64 × 64 × 4 bytes filled with id × 5. The
    // largest value, for id 50, is 250, which still fits a byte.
    Canvases() {
        for (uint32_t id = 1; id <= kinds; ++id)
            pixels_[id].assign(size_t{texture_side} * texture_side * 4, static_cast<uint8_t>(id * 5));
    }
    // Ids outside 1 to kinds have no canvas and return nullopt.
    std::optional<qz::CanvasTexturePixels> canvas_for_texture(uint32_t id) override {
        auto found = pixels_.find(id);
        if (found == pixels_.end()) return std::nullopt;
        return qz::CanvasTexturePixels{{found->second, texture_side, texture_side}, 2};
    }
    std::optional<qz::TexturePixels> image_for_texture(uint32_t) override { return std::nullopt; }

private:
    std::map<uint32_t, std::vector<uint8_t>> pixels_;
};

// A box of 24 vertices and 36 indices, its half sizes differing per kind.
qz::PendingGeometry box(uint32_t id) {
    qz::PendingGeometry geometry;
    geometry.id = id;
    // Only the x half size varies, from 0.51 for id 1 to 1.0 for id 50; y and z stay at 0.5.
    const float hx = 0.5f + 0.01f * static_cast<float>(id);
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            // Each vertex is 11 floats (position, normal, colour, uv), so base is the index of the
            // face's first vertex: 0, 4, and so on up to 20.
            const auto base = static_cast<uint32_t>(geometry.vertices.size() / 11);
            for (int corner = 0; corner < 4; ++corner) {
                // Corners 0 to 3 give (u, v) = (-1,-1), (1,-1), (1,1), (-1,1), going round the
                // face. The uv written below maps these to 0..1.
                float u = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
                float v = corner >= 2 ? 1.0f : -1.0f;
                float p[3];
                p[axis] = sign;
                p[(axis + 1) % 3] = u;
                p[(axis + 2) % 3] = v;
                float n[3] = {0, 0, 0};
                n[axis] = sign;
                geometry.vertices.insert(geometry.vertices.end(), {p[0] * hx, p[1] * 0.5f, p[2] * 0.5f, n[0], n[1],
                                                                   n[2], 1, 1, 1, (u + 1) / 2, (v + 1) / 2});
            }
            // Two triangles per face over its four vertices, so six faces give 36 indices.
            geometry.indices.insert(geometry.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    return geometry;
}

// The camera 60 metres above a 100 × 100 grid of boxes, looking down.
std::vector<float> header() {
    std::vector<float> head(qz::frame_header_floats, 0.0f);
    const float f = 1.0f / std::tan(0.5f);  // 57 degrees
    const float aspect = 1280.0f / 720.0f;
    const float near = 0.1f;
    const float far = 200.0f;
    // depth fix × perspective × view, the view looking down -y from (0, 60, 0)
    // with -z as its up direction.
    const float a = (far + near) / (near - far);
    const float b = 2 * far * near / (near - far);
    const float vp[16] = {f / aspect, 0, 0, 0, 0, 0, 0.5f * a - 0.5f, -1, 0, -f, 0, 0,
                          0, 0, 30 - 30 * a + 0.5f * b, 60};
    std::copy(std::begin(vp), std::end(vp), head.begin() + qz::header_slot::view_proj);
    // The sun direction is +y, and the camera slot's y matches the view's eye height of 60.
    head[qz::header_slot::sun_dir + 1] = 1;
    head[qz::header_slot::sun_col] = head[qz::header_slot::sun_col + 1] = head[qz::header_slot::sun_col + 2] = 2;
    head[qz::header_slot::sky] = head[qz::header_slot::sky + 1] = head[qz::header_slot::sky + 2] = 0.4f;
    head[qz::header_slot::cam + 1] = 60;
    head[qz::header_slot::sky_mode] = 3;
    head[qz::header_slot::cascade_count] = 1;
    head[qz::header_slot::background] = 0.2f;
    return head;
}

std::vector<float> draws(bool every_pair) {
    // The buffer is zero-filled, so any slot not set below stays 0.
    std::vector<float> out(size_t{records} * qz::draw_record_floats, 0.0f);
    for (int i = 0; i < records; ++i) {
        float* r = out.data() + size_t(i) * qz::draw_record_floats;
        const auto kind = static_cast<uint32_t>(i) % kinds;
        // Without every_pair, the texture equals the geometry, giving 50 pairs. With it, i / 50
        // runs from 0 to 199, so each of the 2,500 pairs appears four times.
        const uint32_t texture = every_pair ? (static_cast<uint32_t>(i) / kinds) % kinds : kind;
        // The stored ids are 1-based to match the ids of box() and Canvases.
        r[qz::draw_slot::geometry_id] = static_cast<float>(kind + 1);
        r[qz::draw_slot::flags] = static_cast<float>(qz::draw_flag::LIT | qz::draw_flag::FRONT);
        r[qz::draw_slot::texture_id] = static_cast<float>(texture + 1);
        // Column-major world matrix with a scale of 0.4. Record i sits at x = i % 100 - 49.5 (from
        // -49.5 to 49.5) and z = (i / 100) × 0.6 - 30 (from -30 to 29.4).
        r[qz::draw_slot::world + 0] = r[qz::draw_slot::world + 5] = r[qz::draw_slot::world + 10] = 0.4f;
        r[qz::draw_slot::world + 12] = static_cast<float>(i % 100) - 49.5f;
        r[qz::draw_slot::world + 14] = static_cast<float>(i / 100) * 0.6f - 30.0f;
        r[qz::draw_slot::world + 15] = 1;
        r[qz::draw_slot::color] = r[qz::draw_slot::color + 1] = r[qz::draw_slot::color + 2] = 1;
        r[qz::draw_slot::opacity] = 1;
        r[qz::draw_slot::uv_transform] = r[qz::draw_slot::uv_transform + 3] = 1;
        r[qz::draw_slot::env_intensity] = 1;
    }
    return out;
}

struct Figures {
    double batching_ms = 0;
    double frame_cpu_ms = 0;
    double frame_ms = 0;
    uint32_t draw_calls = 0;
};

// Builds a fresh renderer for one mix and runs 30 iterations, keeping the last 25 for medians. It
// returns false if creation, any frame, or batching fails.
bool measure(SDL_Window* window, bool every_pair, Figures& figures) {
    auto created = qz::Renderer::create(window, false);
    if (!created) {
        std::fprintf(stderr, "видеокарта: %s\n", created.error().c_str());
        return false;
    }
    qz::Renderer& renderer = *created.value();
    // All 50 geometries are uploaded before any frame refers to ids 1 to 50.
    for (uint32_t id = 1; id <= kinds; ++id) renderer.update_geometry(box(id));
    Canvases canvases;
    qz::NativeState state;
    // The state keeps a raw pointer to the local canvases, so both must outlive every frame
    // rendered here.
    state.texture_source = &canvases;
    const std::vector<float> head = header();
    const std::vector<float> scene = draws(every_pair);
    const std::array<float, 3> camera{0, 60, 0};

    std::vector<double> batching;
    std::vector<double> cpu;
    std::vector<double> frames;
    for (int i = 0; i < 30; ++i) {
        auto start = std::chrono::steady_clock::now();
        // Batching is timed on its own, before and apart from the frame.
        std::vector<qz::DrawBatch> batches = qz::build_draw_batches(renderer, scene, state, camera);
        const double batch_ms = qz::bench::ms_since(start);
        // Both clocks bracket only render_frame, so the CPU figure excludes the separate batching
        // above.
        const double cpu_start = thread_cpu_ms();
        start = std::chrono::steady_clock::now();
        if (!renderer.render_frame(head, scene, {}, {}, state, 1.0f)) return false;
        const double frame_ms = qz::bench::ms_since(start);
        const double frame_cpu = thread_cpu_ms() - cpu_start;
        // The first five iterations are warm-up and are dropped.
        if (i >= 5) {
            batching.push_back(batch_ms);
            cpu.push_back(frame_cpu);
            frames.push_back(frame_ms);
        }
        // An empty batch list counts as a failed run.
        if (batches.empty()) return false;
    }
    figures.batching_ms = qz::bench::median(batching);
    figures.frame_cpu_ms = qz::bench::median(cpu);
    figures.frame_ms = qz::bench::median(frames);
    // This is the renderer's count after the last frame.
    figures.draw_calls = renderer.draw_calls;
    return true;
}

}  // namespace

int main() {
    SDL_Init(SDL_INIT_VIDEO);
    qz::gpu::set_window_gl_attributes();
    SDL_Window* window = SDL_CreateWindow("batching", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    // Set before either renderer is created, so both mixes run off screen.
    setenv("QZ_OFFSCREEN", "1", 1);
    // Removed so a value inherited from the calling environment cannot reach the renderer.
    unsetenv("QZ_RSCALE");
    bool ok = true;
    for (bool every_pair : {false, true}) {
        Figures figures;
        // Short-circuits after a failure, and the break skips printing figures for the failed mix,
        // so main returns 1.
        ok = ok && measure(window, every_pair, figures);
        if (!ok) break;
        std::printf("%s (%u draw calls)\n", every_pair ? "every geometry with every texture" : "one texture per geometry",
                    figures.draw_calls);
        std::printf("  batching 10,000 records      %7.2f ms\n", figures.batching_ms);
        std::printf("  frame, main thread CPU time  %7.2f ms\n", figures.frame_cpu_ms);
        std::printf("  frame, waiting for the GPU   %7.2f ms\n", figures.frame_ms);
    }
    // Each renderer is already destroyed at the end of measure, before the window goes.
    SDL_DestroyWindow(window);
    SDL_Quit();
    return ok ? 0 : 1;
}
