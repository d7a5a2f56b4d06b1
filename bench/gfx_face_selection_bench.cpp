// What selecting faces in the scene shader costs against the GPU's own
// culling: 10,000 instanced closed cubes, lit by the sun, at 1280 × 720
// with 4× multisampling, seen near (filling the window) and far, drawn
// three ways:
//   culled      back-face culling in the pipeline, no face bits
//   selected    no culling, `FRONT` set: the fragment stage discards back faces
//   both sides  no culling, no face bits (double-sided materials)
// Each figure is the median of 30 frames, each ended by waiting for the GPU;
// the three ways take turns frame by frame.
// Run under a display (xvfb-run); MESA_SHADER_CACHE_DIR should point at a
// warm cache.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "../tests/gfx/scene_harness.h"
#include "gpu/device.h"
#include "bench_figures.h"

namespace {

using qz::test::Instance;

constexpr uint32_t width = 1280;
constexpr uint32_t height = 720;
constexpr int grid = 100;  // grid × grid cubes

std::vector<float> cube_vertices() {
    std::vector<float> v;
    // Per face: normal and four corners counter-clockwise seen from outside.
    struct Face {
        std::array<float, 3> n;
        std::array<std::array<float, 3>, 4> p;
    };
    const Face faces[6] = {
        {{0, 0, 1}, {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}}},
        {{0, 0, -1}, {{{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}}},
        {{1, 0, 0}, {{{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}}},
        {{-1, 0, 0}, {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}}},
        {{0, 1, 0}, {{{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}}},
        {{0, -1, 0}, {{{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}}},
    };
    for (const Face& face : faces)
        for (const auto& p : face.p) qz::test::push_vertex(v, {p[0] * 0.4f, p[1] * 0.4f, p[2] * 0.4f}, face.n);
    return v;
}

std::vector<uint32_t> cube_indices() {
    std::vector<uint32_t> indices;
    for (uint32_t f = 0; f < 6; ++f)
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(4 * f + k);
    return indices;
}

// Column-major a × b.
std::array<float, 16> multiply(const std::array<float, 16>& a, const std::array<float, 16>& b) {
    std::array<float, 16> out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) out[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return out;
}

// An orthographic view of the grid from above at an angle, depth 0..1,
// half_width world units either side of the centre.
std::array<float, 16> view_projection(float half_width) {
    const float ax = 0.6f;
    const float ay = 0.5f;
    std::array<float, 16> ry{std::cos(ay), 0, -std::sin(ay), 0, 0, 1, 0, 0,
                             std::sin(ay), 0, std::cos(ay),  0, 0, 0, 0, 1};
    std::array<float, 16> rx{1, 0, 0, 0, 0, std::cos(ax), std::sin(ax), 0,
                             0, -std::sin(ax), std::cos(ax), 0, 0, 0, 0, 1};
    const float s = 1.0f / half_width;
    std::array<float, 16> scale{s, 0, 0, 0, 0, s * 16.0f / 9.0f, 0, 0, 0, 0, -0.005f, 0, 0, 0, 0.5f, 1};
    return multiply(scale, multiply(rx, ry));
}

double frame_ms(qz::test::SceneHarness& harness, const qz::gpu::RenderPipeline& pipeline, qz::gpu::Device& device,
                const qz::RenderTexture& colour, const qz::RenderTexture& depth, const qz::gpu::Texture& resolved) {
    device.poll(true);
    auto start = std::chrono::steady_clock::now();
    harness.draw(pipeline, colour.view, resolved.view(), depth.view, {0.2, 0.3, 0.4, 1.0});
    device.poll(true);
    return qz::bench::ms_since(start);
}

}  // namespace

int main() {
    SDL_Init(SDL_INIT_VIDEO);
    qz::gpu::set_window_gl_attributes();
    SDL_Window* window = SDL_CreateWindow("face selection", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    auto context = qz::gpu::request_context(window);
    if (!context) {
        std::fprintf(stderr, "%s\n", context.error().c_str());
        return 1;
    }
    auto device = qz::gpu::Device::create(std::move(context).value());
    if (!device) {
        std::fprintf(stderr, "%s\n", device.error().c_str());
        return 1;
    }
    {
        qz::test::SceneHarness harness;
        if (!harness.build()) {
            std::fprintf(stderr, "%s\n", harness.error.c_str());
            return 1;
        }
        auto vertices = cube_vertices();
        auto indices = cube_indices();
        harness.set_geometry(vertices, indices);

        auto colour = qz::create_render_texture(width, height, qz::gpu::TextureFormat::Rgba8Unorm, 4);
        auto depth = qz::create_render_texture(width, height, qz::gpu::TextureFormat::Depth32Float, 4);
        qz::gpu::TextureDesc resolved_desc;
        resolved_desc.width = width;
        resolved_desc.height = height;
        resolved_desc.usage = qz::gpu::texture_render_attachment | qz::gpu::texture_copy_src;
        qz::gpu::Texture resolved(resolved_desc);

        struct Way {
            const char* name;
            qz::gpu::CullMode cull;
            uint32_t flags;
        };
        const Way ways[3] = {{"culled", qz::gpu::CullMode::back, qz::draw_flag::LIT},
                             {"selected", qz::gpu::CullMode::none, qz::draw_flag::LIT | qz::draw_flag::FRONT},
                             {"both sides", qz::gpu::CullMode::none, qz::draw_flag::LIT}};
        std::vector<std::vector<Instance>> instance_lists;
        std::vector<qz::gpu::RenderPipeline> pipelines;
        for (const Way& way : ways) {
            std::vector<Instance> instances;
            for (int i = 0; i < grid; ++i) {
                for (int j = 0; j < grid; ++j) {
                    Instance instance;
                    instance.world[12] = static_cast<float>(i - grid / 2);
                    instance.world[14] = static_cast<float>(j - grid / 2);
                    instance.color = {0.6f, 0.5f, 0.4f, 1.0f};
                    instance.flags = way.flags;
                    instances.push_back(instance);
                }
            }
            instance_lists.push_back(std::move(instances));
            pipelines.push_back(harness.pipeline(way.cull, 4));
        }
        // Two views: the grid filling the window (cubes about 14 pixels
        // wide, fill-bound) and seen from afar (about 4 pixels, geometry-bound).
        struct View {
            const char* name;
            float half_width;
        };
        for (View view : {View{"near", 45.0f}, View{"far", 160.0f}}) {
            const float half_width = view.half_width;
            std::printf("%s view\n", view.name);
            std::vector<float> header(qz::frame_header_floats, 0.0f);
            auto vp = view_projection(half_width);
            std::copy(vp.begin(), vp.end(), header.begin() + qz::header_slot::view_proj);
            header[qz::header_slot::sun_dir + 0] = 0.3f;
            header[qz::header_slot::sun_dir + 1] = 0.9f;
            header[qz::header_slot::sun_dir + 2] = 0.3f;
            for (size_t k = 0; k < 3; ++k) {
                header[qz::header_slot::sun_col + k] = 2.5f;
                header[qz::header_slot::sky + k] = 0.4f;
                header[qz::header_slot::ground + k] = 0.2f;
            }
            harness.set_frame(qz::build_frame_uniform(header));
            // The three ways take turns, frame by frame, so that a machine that
            // is busy with other work slows them alike.
            std::vector<std::vector<double>> times(3);
            constexpr int warm_up = 3;
            constexpr int rounds = 30;
            for (int round = 0; round < warm_up + rounds; ++round) {
                for (size_t way = 0; way < 3; ++way) {
                    harness.set_instances(instance_lists[way]);
                    double ms = frame_ms(harness, pipelines[way], **device, colour, depth, resolved);
                    if (round >= warm_up) times[way].push_back(ms);
                }
            }
            double culled_ms = qz::bench::median(times[0]);
            for (size_t way = 0; way < 3; ++way) {
                double ms = qz::bench::median(times[way]);
                std::printf("%-10s %7.2f ms/frame  (%.2f× culled)\n", ways[way].name, ms, ms / culled_ms);
            }
        }
    }
    device.value().reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
