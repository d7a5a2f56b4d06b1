/*
 * Supplies whole-frame tests with a renderer, draw records and a header, and reads the results
 * back: make_renderer uploads unit_quad, append_record packs each Quad into one record,
 * identity_header gives the matching header, and pixel and encoded_byte read and predict bytes.
 * SetUp and TearDown clear the render-scale variable so that a test which sets it cannot affect
 * the next.
 */
#pragma once
// Whole frames under Xvfb with draw records made in the test: a 64 × 48
// window, a renderer holding the unit quad (geometry 1), and records of
// quads placed in clip space. The view is the identity, so clip space is
// world space (depth 0 near, 1 far) and no face is culled.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../gpu/gl_window.h"
#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "script/native_state.h"

namespace qz::test {

constexpr uint32_t quad_geometry = 1;

inline PendingGeometry unit_quad() {
    PendingGeometry quad;
    quad.id = quad_geometry;
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    // Eleven floats a corner: position at z 0, then 0, 0, 1, four ones, and a texture coordinate
    // with v running down, so the top-left corner (-0.5, 0.5) gets (0, 0).
    for (const auto& c : corners)
        quad.vertices.insert(quad.vertices.end(), {c[0], c[1], 0, 0, 0, 1, 1, 1, 1, c[0] + 0.5f, 0.5f - c[1]});
    quad.indices = {0, 1, 2, 0, 2, 3};
    return quad;
}

struct Quad {
    std::array<float, 3> centre{0, 0, 0.5f};
    float size = 1.0f;
    std::array<float, 4> colour{1, 1, 1, 1};
    uint32_t flags = 0;
};

inline void append_record(std::vector<float>& draws, const Quad& quad) {
    std::vector<float> r(draw_record_floats, 0.0f);
    r[draw_slot::geometry_id] = quad_geometry;
    r[draw_slot::flags] = static_cast<float>(quad.flags);
    // The world matrix is column-major: slots 0 and 5 scale x and y, and 12 to 14 translate, so a
    // size 1 quad at the origin covers pixels 16 to 48 across the 64-wide frame.
    r[draw_slot::world + 0] = quad.size;
    r[draw_slot::world + 5] = quad.size;
    r[draw_slot::world + 10] = 1;
    r[draw_slot::world + 12] = quad.centre[0];
    r[draw_slot::world + 13] = quad.centre[1];
    r[draw_slot::world + 14] = quad.centre[2];
    r[draw_slot::world + 15] = 1;
    for (size_t k = 0; k < 4; ++k) r[draw_slot::color + k] = quad.colour[k];
    r[draw_slot::uv_transform] = 1;
    r[draw_slot::uv_transform + 3] = 1;
    r[draw_slot::env_intensity] = 1;
    draws.insert(draws.end(), r.begin(), r.end());
}

inline std::vector<float> identity_header() {
    std::vector<float> head(frame_header_floats, 0.0f);
    for (size_t i = 0; i < 4; ++i) {
        // Every fifth slot is a diagonal entry of a 4 × 4 identity.
        head[header_slot::view_proj + 5 * i] = 1;
        head[header_slot::light_proj + 5 * i] = 1;
        head[header_slot::inv_vp + 5 * i] = 1;
    }
    head[header_slot::sun_dir + 1] = 1;
    head[header_slot::sky_mode] = 3;
    head[header_slot::sky_k] = 1;
    head[header_slot::cascade_count] = 1;
    return head;
}

inline uint8_t encoded_byte(double c) {
    // The sRGB encoding: 0.5 gives 0.7354, which scales to 187.5 and rounds to 188.
    double e = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(e * 255.0));
}

class FrameRender : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("QZ_OFFSCREEN");
        unsetenv("QZ_RSCALE");
    }
    void TearDown() override { unsetenv("QZ_RSCALE"); }

    std::unique_ptr<Renderer> make_renderer() {
        auto created = Renderer::create(window_.get(), true);
        // EXPECT rather than ASSERT, since gtest's ASSERT only works in functions returning void;
        // each caller asserts on the null result instead.
        EXPECT_TRUE(created.ok()) << created.error();
        if (!created.ok()) return nullptr;
        auto renderer = std::move(created).value();
        renderer->update_geometry(unit_quad());
        return renderer;
    }

    std::vector<uint8_t> pixel(const FramePixels& frame, uint32_t x, uint32_t y) {
        // Rows are width pixels of four bytes each, so pixel (32, 24) starts at byte 6272.
        const uint8_t* p = &frame.rgba[(size_t{y} * frame.width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    test::GlWindow window_{64, 48};
    NativeState state_;
};

}  // namespace qz::test
