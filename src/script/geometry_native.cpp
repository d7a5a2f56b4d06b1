/*
 * Turns one QZN.geo call into a PendingGeometry. build_geometry checks the indices, computes
 * normals when none are given, and interleaves position, normal, colour slot and texture
 * coordinates for each vertex. geo_native queues the result, and drop_geo_native queues a drop of
 * an id.
 */
#include "script/geometry_native.h"

#include <cmath>
#include <iostream>
#include <numeric>

namespace qz {

std::vector<float> compute_vertex_normals(const std::vector<float>& positions, const std::vector<uint32_t>& indices) {
    std::vector<float> normals(positions.size(), 0.0f);
    // A corner counts only when its whole triple fits in positions, and the 64-bit product cannot
    // wrap. With 9 floats, k=2 checks 8 < 9 and passes, while k=3 checks 11 < 9 and fails.
    auto inside = [&](uint32_t k) { return 3 * static_cast<uint64_t>(k) + 2 < positions.size(); };
    // Trailing indices that make no whole triangle are ignored, and a triangle with any corner
    // outside positions is skipped.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (!inside(a) || !inside(b) || !inside(c)) continue;
        const float* pa = &positions[3 * size_t{a}];
        const float* pb = &positions[3 * size_t{b}];
        const float* pc = &positions[3 * size_t{c}];
        const float e1[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
        const float e2[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
        // The cross product is left unnormalized: its length is twice the triangle's area, so
        // larger triangles weigh more in each corner's sum.
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        for (uint32_t v : {a, b, c}) {
            for (int axis = 0; axis < 3; ++axis) normals[3 * size_t{v} + axis] += n[axis];
        }
    }
    // A vertex in no triangle, or whose sums cancel, keeps length zero and stays (0,0,0).
    for (size_t i = 0; i + 2 < normals.size(); i += 3) {
        const float length_squared = normals[i] * normals[i] + normals[i + 1] * normals[i + 1] + normals[i + 2] * normals[i + 2];
        if (length_squared > 0) {
            const float length = std::sqrt(length_squared);
            for (int axis = 0; axis < 3; ++axis) normals[i + axis] /= length;
        }
    }
    return normals;
}

std::optional<PendingGeometry> build_geometry(const NativeArgs& args) {
    const std::vector<float>* positions = as_float_list(args[1]);
    if (positions == nullptr) return std::nullopt;
    const uint32_t id = to_u32(args[0]);
    // Leftover floats are dropped: 10 floats give 3 vertices.
    const size_t count = positions->size() / 3;

    std::vector<uint32_t> indices;
    // Without indices each vertex is used once in order, so each three vertices make a triangle.
    if (const auto* given = as_u32_list(args[4])) {
        indices = *given;
    } else {
        indices.resize(count);
        std::iota(indices.begin(), indices.end(), 0u);
    }
    // One index at or past the vertex count empties the whole list, so the vertices are still
    // queued with no indices, and computed normals stay zero.
    for (uint32_t index : indices) {
        if (index >= count) {
            std::cerr << "геометрия " << id << ": индекс за границей вершин" << std::endl;
            indices.clear();
            break;
        }
    }

    const std::vector<float>* given_normals = as_float_list(args[2]);
    std::vector<float> computed_normals;
    if (given_normals == nullptr) computed_normals = compute_vertex_normals(*positions, indices);
    const std::vector<float>& normals = given_normals ? *given_normals : computed_normals;
    const std::vector<float>* colours = as_float_list(args[3]);
    const std::vector<float>* uvs = as_float_list(args[5]);
    const std::vector<float>* tints = as_float_list(args[6]);
    const std::vector<float>* lamps = tints ? as_float_list(args[7]) : nullptr;

    std::vector<float> vertices;
    vertices.reserve(count * geometry_vertex_floats);
    for (size_t i = 0; i < count; ++i) {
        vertices.insert(vertices.end(), positions->begin() + 3 * i, positions->begin() + 3 * i + 3);
        // Computed normals always cover every vertex; only a short given list falls back to
        // (0,1,0).
        if (normals.size() >= 3 * i + 3) {
            vertices.insert(vertices.end(), normals.begin() + 3 * i, normals.begin() + 3 * i + 3);
        } else {
            vertices.insert(vertices.end(), {0.0f, 1.0f, 0.0f});
        }
        // Tints fill the colour slot as (tint, lamp, 0), and missing entries default to 1 and 0.
        // Otherwise colours are used, or white when they run short.
        if (tints) {
            const float tint = tints->size() > i ? (*tints)[i] : 1.0f;
            const float lamp = lamps && lamps->size() > i ? (*lamps)[i] : 0.0f;
            vertices.insert(vertices.end(), {tint, lamp, 0.0f});
        } else if (colours && colours->size() >= 3 * i + 3) {
            vertices.insert(vertices.end(), colours->begin() + 3 * i, colours->begin() + 3 * i + 3);
        } else {
            vertices.insert(vertices.end(), {1.0f, 1.0f, 1.0f});
        }
        if (uvs && uvs->size() >= 2 * i + 2) {
            vertices.insert(vertices.end(), uvs->begin() + 2 * i, uvs->begin() + 2 * i + 2);
        } else {
            vertices.insert(vertices.end(), {0.0f, 0.0f});
        }
    }
    return PendingGeometry{id, std::move(vertices), std::move(indices)};
}

NativeResult geo_native(const NativeArgs& args) {
    if (auto geometry = build_geometry(args)) queue_geometry(std::move(*geometry));
    return Undefined{};
}

NativeResult drop_geo_native(const NativeArgs& args) {
    queue_geometry_drop(to_u32(args[0]));
    return Undefined{};
}

}  // namespace qz
