/*
 * Converts float values from the shared scene arrays into native ids, counts and colours, and
 * packs the frame header into the scene shader's Frame uniform. Every header read goes through
 * header_value, so a short header yields zeros instead of reading past its end.
 * build_frame_uniform fills a flat float array vec4 by vec4 and copies it into Frame in one step.
 */
#include "gfx/scene_arrays.h"

#include <cmath>
#include <cstring>

namespace qz {

namespace {

// A clamp that NaN never reaches: NaN gives the low bound.
float clamp_number(float value, float low, float high) {
    // Comparisons with NaN are false, so without this check NaN would pass through both tests and
    // be returned unchanged.
    if (std::isnan(value)) return low;
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

float header_value(std::span<const float> head, size_t index) { return index < head.size() ? head[index] : 0.0f; }

std::array<float, 3> camera_of(std::span<const float> head) {
    return {header_value(head, header_slot::cam), header_value(head, header_slot::cam + 1),
            header_value(head, header_slot::cam + 2)};
}

uint32_t scene_u32(float value) {
    if (std::isnan(value) || value <= 0.0f) return 0;
    // The bound is compared in double because a float cannot hold 4294967295 exactly, and casting
    // a float at or above 2^32 is undefined; 5e9 gives UINT32_MAX and 3.7 gives 3.
    if (static_cast<double>(value) >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

int32_t scene_i32(float value) {
    if (std::isnan(value)) return 0;
    double number = static_cast<double>(value);
    if (number <= -2147483648.0) return INT32_MIN;
    if (number >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(value);
}

size_t draw_records_to_read(float draw_count) {
    uint32_t count = scene_u32(draw_count);
    // A count of 70000 is capped to 65536.
    return count > max_draw_records ? max_draw_records : count;
}

size_t lamps_to_copy(float lamp_count) {
    uint32_t count = scene_u32(lamp_count);
    return count > max_lamp_records ? max_lamp_records : count;
}

double encoded_channel(double linear) {
    // max with 0 first, so that NaN becomes 0 before the min.
    const double c = std::fmin(std::fmax(linear, 0.0), 1.0);
    // This is the sRGB transfer curve; for example, 0.5 encodes to about 0.7354.
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

std::array<double, 4> encoded_clear_colour(std::span<const float> head) {
    std::array<double, 4> colour{0.0, 0.0, 0.0, 1.0};
    for (size_t k = 0; k < 3; ++k)
        colour[k] = encoded_channel(static_cast<double>(header_value(head, header_slot::background + k)));
    return colour;
}

Frame build_frame_uniform(std::span<const float> header) {
    // The uniform as 75 vec4 of floats; runs of vec4 are copied from runs
    // of header slots.
    std::array<float, sizeof(Frame) / sizeof(float)> floats{};
    // copy(27, lights, 32) fills floats 108..235 from header slots 120..247.
    auto copy = [&](size_t first_vec4, size_t first_slot, size_t vec4_count) {
        for (size_t i = 0; i < 4 * vec4_count; ++i) floats[4 * first_vec4 + i] = header_value(header, first_slot + i);
    };
    // Header 1-64 fill vec4 0-15 and header 72-115 fill vec4 16-26 as they are.
    copy(0, header_slot::view_proj, 16);
    copy(16, header_slot::inv_vp, 11);
    copy(27, header_slot::lights, 32);
    // A NaN bloom strength fails the test below, so bloom stays off.
    floats[4 * 59 + 0] = clamp_number(header_value(header, header_slot::light_count), 0.0f, 8.0f);
    floats[4 * 59 + 1] = header_value(header, header_slot::bloom_strength) > 0.0f ? 1.0f : 0.0f;
    copy(60, header_slot::casc, 12);
    for (size_t k = 0; k < 3; ++k) {
        floats[4 * 72 + k] = header_value(header, header_slot::csplit + k);
        floats[4 * 73 + k] = header_value(header, header_slot::ctexel + k);
    }
    // The last vec4, `cl`, stays zero here.
    floats[4 * 72 + 3] = clamp_number(header_value(header, header_slot::cascade_count), 1.0f, 3.0f);
    Frame frame;
    std::memcpy(&frame, floats.data(), sizeof(frame));
    return frame;
}

}  // namespace qz
