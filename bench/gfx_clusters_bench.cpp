// Cost of one light-cluster build on the CPU, as every frame with lamps
// pays it: a 50° camera 7 m up at the near edge of a 60 × 60 m ground
// with lamps on a grid 1.5 m above it (the lamps_* scenes of
// tests/three/scenes.js). 20 short-range lamps stay far below the index
// cap; 100 and 200 of three.js's default lamps (no cut-off) and 64 lamps
// cut off at 27 m pass it, so their cells are cut to shares. Prints the
// indices kept and the median of 50 builds after 5.

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_figures.h"
#include "gfx/light_clusters.h"

namespace {

using Matrix = std::array<float, 16>;

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) out[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return out;
}

// The depth-fixed projection × view of a camera at `eye` looking at
// `target` (up +y), column-major as the frame header holds it.
Matrix view_projection(std::array<float, 3> eye, std::array<float, 3> target) {
    auto normalised = [](std::array<float, 3> v) {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<float, 3>{v[0] / length, v[1] / length, v[2] / length};
    };
    auto cross = [](std::array<float, 3> a, std::array<float, 3> b) {
        return std::array<float, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](std::array<float, 3> a, std::array<float, 3> b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const auto back = normalised({eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]});
    const auto right = normalised(cross({0, 1, 0}, back));
    const auto up = cross(back, right);
    const Matrix view = {right[0], up[0], back[0], 0, right[1], up[1], back[1], 0, right[2], up[2], back[2], 0,
                         -dot(right, eye), -dot(up, eye), -dot(back, eye), 1};
    const float near = 0.1f, far = 100.0f, aspect = 4.0f / 3.0f;
    const float f = 1.0f / std::tan(25.0f * 3.14159265f / 180.0f);
    // Depth 0..1 (the depth fix folded in).
    const Matrix projection = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, far / (near - far), -1,
                               0, 0, near * far / (near - far), 0};
    return multiply(projection, view);
}

struct Field {
    const char* name;
    int lamps;
    float span;
    float intensity;
    float cut_off;
};

std::vector<float> lamp_records(const Field& field) {
    const int columns = static_cast<int>(std::ceil(std::sqrt(field.lamps)));
    const int rows = (field.lamps + columns - 1) / columns;
    std::vector<float> floats;
    for (int i = 0; i < field.lamps; ++i) {
        const float x = ((static_cast<float>(i % columns) + 0.5f) / static_cast<float>(columns) - 0.5f) * field.span;
        const float z = ((static_cast<float>(i / columns) + 0.5f) / static_cast<float>(rows) - 0.5f) * field.span;
        const float red = field.intensity, green = (i % 3 == 0) ? field.intensity : 0.1f * field.intensity;
        floats.insert(floats.end(), {x, 1.5f, z, field.cut_off, red, green, 0.2f * field.intensity, 2, 0, 0, 0, -2,
                                     0, 0, 0, 0});
    }
    return floats;
}

}  // namespace

int main() {
    const Matrix view_proj = view_projection({0, 7, 24}, {0, 0, 4});
    const Field fields[] = {
        {"20 lamps cut off at 2.5 m", 20, 8, 3, 2.5f},
        {"100 default lamps", 100, 58, 3, 0},
        {"200 default lamps", 200, 58, 2, 0},
        {"64 lamps cut off at 27 m", 64, 24, 4, 27},
    };
    std::printf("light clusters: one build on the CPU, median of 50\n");
    for (const Field& field : fields) {
        const std::vector<float> lamps = lamp_records(field);
        qz::LightClusters clusters;
        std::vector<double> samples;
        for (int i = 0; i < 55; ++i) {
            const auto start = std::chrono::steady_clock::now();
            clusters.build(view_proj, lamps);
            if (i >= 5) samples.push_back(qz::bench::ms_since(start));
        }
        std::printf("  %-28s %7zu indices kept, %6.2f ms\n", field.name, clusters.indices().size(),
                    qz::bench::median(samples));
    }
    return 0;
}
