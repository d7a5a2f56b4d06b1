/*
 * These tests check the CPU-side scene data. The Frame uniform is laid out in 16-byte vec4 steps,
 * and build_frame_uniform copies runs of the float header into it, clamping the lamp and cascade
 * counts and deriving a bloom flag. The tests also check the saturating float-to-integer
 * conversions, the record and lamp caps, and the fixed sizes of the shared arrays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <vector>

#include "gfx/scene_arrays.h"

namespace qz {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A header whose slot i holds i + 1000, so that every copied value tells
// where it came from.
std::vector<float> numbered_header() {
    // Starting at 1000, slot i holds i + 1000.
    std::vector<float> header(frame_header_floats);
    std::iota(header.begin(), header.end(), 1000.0f);
    return header;
}

// This reads the Frame as a flat run of floats, which the layout test supports by placing every
// field at a multiple of 16 bytes.
const float* frame_floats(const Frame& frame) { return reinterpret_cast<const float*>(&frame); }

TEST(FrameLayout, FieldsSitAtTheirVec4Indices) {
    // 1200 bytes is 75 vec4s. Offsets are written as vec4 index × 16.
    EXPECT_EQ(sizeof(Frame), 1200u);
    EXPECT_EQ(offsetof(Frame, view_proj), 0u);
    EXPECT_EQ(offsetof(Frame, light_proj), 4u * 16);
    EXPECT_EQ(offsetof(Frame, sun_dir), 8u * 16);
    EXPECT_EQ(offsetof(Frame, cam), 15u * 16);
    EXPECT_EQ(offsetof(Frame, inv_vp), 16u * 16);
    EXPECT_EQ(offsetof(Frame, sky_top), 20u * 16);
    EXPECT_EQ(offsetof(Frame, env_gnd), 26u * 16);
    EXPECT_EQ(offsetof(Frame, lights), 27u * 16);
    EXPECT_EQ(offsetof(Frame, nl), 59u * 16);
    EXPECT_EQ(offsetof(Frame, casc), 60u * 16);
    EXPECT_EQ(offsetof(Frame, csplit), 72u * 16);
    EXPECT_EQ(offsetof(Frame, ctexel), 73u * 16);
    EXPECT_EQ(offsetof(Frame, cl), 74u * 16);
}

TEST(FrameUniform, CopiesHeaderRunsUnchanged) {
    std::vector<float> header = numbered_header();
    Frame frame = build_frame_uniform(header);
    const float* f = frame_floats(frame);
    // vec4 0-15 from header 1-64, so sun_col.w, fog_range.w come along as is.
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(f[i], header[1 + i]) << i;
    for (size_t i = 0; i < 44; ++i) EXPECT_EQ(f[64 + i], header[72 + i]) << i;
    for (size_t i = 0; i < 128; ++i) EXPECT_EQ(f[108 + i], header[120 + i]) << i;
    for (size_t i = 0; i < 48; ++i) EXPECT_EQ(f[240 + i], header[256 + i]) << i;
    EXPECT_EQ(frame.sun_col[3], header[40]);
    EXPECT_EQ(frame.fog_range[3], header[60]);
    EXPECT_EQ(frame.env[2], header[102]);
    // csplit takes header 304–306 and ctexel starts at 308. ctexel[3], nl[2..3] and all of cl stay
    // zero.
    EXPECT_EQ(frame.csplit[0], header[304]);
    EXPECT_EQ(frame.csplit[2], header[306]);
    EXPECT_EQ(frame.ctexel[1], header[309]);
    EXPECT_EQ(frame.ctexel[3], 0.0f);
    EXPECT_EQ(frame.nl[2], 0.0f);
    EXPECT_EQ(frame.nl[3], 0.0f);
    for (float value : frame.cl) EXPECT_EQ(value, 0.0f);
}

struct ClampCase {
    float input;
    float expected;
};

TEST(FrameUniform, LampCountIsClampedToEightAndNaNGivesZero) {
    for (ClampCase c : {ClampCase{9, 8}, {-1, 0}, {3, 3}, {nan, 0}, {inf, 8}, {-inf, 0}, {2.5f, 2.5f}}) {
        std::vector<float> header(frame_header_floats, 0.0f);
        header[248] = c.input;
        EXPECT_EQ(build_frame_uniform(header).nl[0], c.expected) << c.input;
    }
}

// Slot 307 becomes csplit[3], clamped to the range 1–3 with NaN giving 1.
TEST(FrameUniform, CascadeCountIsClampedToOneToThreeAndNaNGivesOne) {
    for (ClampCase c : {ClampCase{0, 1}, {nan, 1}, {5, 3}, {2, 2}, {-inf, 1}, {inf, 3}}) {
        std::vector<float> header(frame_header_floats, 0.0f);
        header[307] = c.input;
        EXPECT_EQ(build_frame_uniform(header).csplit[3], c.expected) << c.input;
    }
}

// Slot 249 becomes a 0 or 1 flag in nl[1]: 1 only for strengths above 0. NaN compares false, so it
// gives 0.
TEST(FrameUniform, BloomIsOnForAnyPositiveStrength) {
    for (ClampCase c : {ClampCase{0, 0}, {-1, 0}, {nan, 0}, {0.001f, 1}, {inf, 1}}) {
        std::vector<float> header(frame_header_floats, 0.0f);
        header[249] = c.input;
        EXPECT_EQ(build_frame_uniform(header).nl[1], c.expected) << c.input;
    }
}

// Slots past the end of the header read as 0. The cascade count still becomes 1, even for an empty
// header.
TEST(FrameUniform, AShortHeaderReadsMissingSlotsAsZero) {
    std::vector<float> header(100, 7.0f);
    Frame frame = build_frame_uniform(header);
    EXPECT_EQ(frame.view_proj[0][0], 7.0f);
    EXPECT_EQ(frame.env[2], 0.0f);  // slot 102
    EXPECT_EQ(frame.lights[0][0], 0.0f);
    EXPECT_EQ(frame.csplit[3], 1.0f);
    Frame empty = build_frame_uniform({});
    EXPECT_EQ(empty.csplit[3], 1.0f);
}

TEST(SceneConversions, IdsCountsAndFlagsSaturateToUnsigned) {
    struct Case {
        float input;
        uint32_t expected;
    };
    // Fractions are truncated toward zero. Results saturate at 0 and 4294967295, and NaN gives 0.
    // 4294967296.0f is 2^32, one above the maximum.
    for (Case c : {Case{16.7f, 16}, {-3, 0}, {nan, 0}, {0.5f, 0}, {4294967296.0f, 4294967295u}, {inf, 4294967295u},
                   {-inf, 0}, {65536, 65536}}) {
        EXPECT_EQ(scene_u32(c.input), c.expected) << c.input;
    }
}

TEST(SceneConversions, RenderOrderSaturatesToSigned) {
    struct Case {
        float input;
        int32_t expected;
    };
    // Truncation is toward zero, so −1.9 gives −1. Results saturate at both int32 limits.
    for (Case c : {Case{-1.9f, -1}, {1.9f, 1}, {nan, 0}, {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {inf, INT32_MAX},
                   {-inf, INT32_MIN}}) {
        EXPECT_EQ(scene_i32(c.input), c.expected) << c.input;
    }
}

TEST(SceneConversions, RecordAndLampCountsAreCapped) {
    // Draw records are capped at 65536 and lamps at 1024. NaN and negative counts give 0, and
    // fractions are truncated.
    EXPECT_EQ(draw_records_to_read(70000), 65536u);
    EXPECT_EQ(draw_records_to_read(nan), 0u);
    EXPECT_EQ(draw_records_to_read(-5), 0u);
    EXPECT_EQ(draw_records_to_read(12), 12u);
    EXPECT_EQ(lamps_to_copy(2000), 1024u);
    EXPECT_EQ(lamps_to_copy(nan), 0u);
    EXPECT_EQ(lamps_to_copy(3.9f), 3u);
}

TEST(SceneArrays, SizesMatchTheSharedArrays) {
    // These sizes equal 65536 × 40 and 1024 × 16. CLAMP is 2^23 and NOFOG is 2^15.
    EXPECT_EQ(draws_array_floats, 2621440u);
    EXPECT_EQ(lamps_array_floats, 16384u);
    EXPECT_EQ(header_slot::lamp_count, 312u);
    EXPECT_EQ(draw_flag::CLAMP, 8388608u);
    EXPECT_EQ(draw_flag::NOFOG, 32768u);
}

}  // namespace
}  // namespace qz
