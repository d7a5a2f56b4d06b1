#pragma once
// The shared scene arrays that the renderer script fills every frame: draw
// records, the frame header and lamps, their slot numbers and flag bits,
// the native conversions of their ids, counts and flag words, and the scene
// shader's Frame uniform built from the header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qz {

constexpr size_t draw_record_floats = 40;
constexpr size_t max_draw_records = 65536;
constexpr size_t frame_header_floats = 320;
constexpr size_t lamp_record_floats = 16;
constexpr size_t max_lamp_records = 1024;
constexpr size_t draws_array_floats = draw_record_floats * max_draw_records;  // 2621440
constexpr size_t lamps_array_floats = lamp_record_floats * max_lamp_records;  // 16384

// `FrameHeader` slots (first float of each field).
namespace header_slot {
constexpr size_t draw_count = 0;
constexpr size_t view_proj = 1;
constexpr size_t light_proj = 17;
constexpr size_t sun_dir = 33;
constexpr size_t shadows_on = 36;
constexpr size_t sun_col = 37;
constexpr size_t sky = 41;
constexpr size_t ground = 45;
constexpr size_t ambient = 49;
constexpr size_t fog_colour = 53;
constexpr size_t fog_kind = 56;
constexpr size_t fog_near = 57;
constexpr size_t fog_far = 58;
constexpr size_t exposure = 59;
constexpr size_t cam = 61;
constexpr size_t tone_mapping = 64;
constexpr size_t inv_vp = 72;
constexpr size_t sky_top = 88;
constexpr size_t has_sky = 91;
constexpr size_t sky_mid = 92;
constexpr size_t sky_mode = 95;
constexpr size_t sky_bot = 96;
constexpr size_t sky_k = 99;
constexpr size_t env_intensity = 100;
constexpr size_t env_colours = 101;
constexpr size_t env_top = 104;
constexpr size_t env_bot = 108;
constexpr size_t env_gnd = 112;
constexpr size_t background = 116;
constexpr size_t lights = 120;
constexpr size_t light_count = 248;
constexpr size_t bloom_strength = 249;
constexpr size_t bloom_radius = 250;
constexpr size_t bloom_threshold = 251;
constexpr size_t grade = 252;  // contrast, saturation, vignette, warmth
constexpr size_t casc = 256;
constexpr size_t csplit = 304;
constexpr size_t cascade_count = 307;
constexpr size_t ctexel = 308;
constexpr size_t ssao_on = 311;
constexpr size_t lamp_count = 312;
}  // namespace header_slot

// `DrawRecord` slots.
namespace draw_slot {
constexpr size_t geometry_id = 0;
constexpr size_t flags = 1;
constexpr size_t world = 2;
constexpr size_t color = 18;
constexpr size_t opacity = 21;
constexpr size_t emissive = 22;
constexpr size_t metalness = 25;
constexpr size_t texture_id = 26;
constexpr size_t alpha_test = 27;
constexpr size_t uv_transform = 28;
constexpr size_t uv_offset = 32;
constexpr size_t env_intensity = 34;
constexpr size_t render_order = 35;
constexpr size_t roughness = 36;
constexpr size_t clearcoat = 37;
constexpr size_t clearcoat_roughness = 38;
constexpr size_t shiny = 39;
}  // namespace draw_slot

// Flag bits of `DrawRecord` slot 1.
namespace draw_flag {
constexpr uint32_t LIT = 1u << 0;
constexpr uint32_t VCOL = 1u << 1;
constexpr uint32_t CAST = 1u << 2;
constexpr uint32_t RECV = 1u << 3;
constexpr uint32_t BLEND = 1u << 4;
constexpr uint32_t SRGB = 1u << 6;
constexpr uint32_t FLIPY = 1u << 7;
constexpr uint32_t VOXEL = 1u << 8;
constexpr uint32_t NOTONE = 1u << 9;
constexpr uint32_t ADDITIVE = 1u << 10;
constexpr uint32_t FRONT = 1u << 13;
constexpr uint32_t BACK = 1u << 14;
constexpr uint32_t NOFOG = 1u << 15;
constexpr uint32_t NOZWRITE = 1u << 16;
constexpr uint32_t NOZTEST = 1u << 17;
constexpr uint32_t ZBIAS = 1u << 18;
constexpr uint32_t NEAREST = 1u << 19;
constexpr uint32_t WATER = 1u << 20;
constexpr uint32_t GRASS = 1u << 21;
constexpr uint32_t MULTIPLY = 1u << 22;
constexpr uint32_t CLAMP = 1u << 23;
}  // namespace draw_flag

// `LampRecord` slots.
namespace lamp_slot {
constexpr size_t position = 0;
constexpr size_t distance = 3;
constexpr size_t color = 4;
constexpr size_t decay = 7;
constexpr size_t spot_dir = 8;
constexpr size_t cos_outer = 11;
constexpr size_t cos_inner = 12;
}  // namespace lamp_slot

// The header's value at a slot; slots beyond the end of a short header
// read as 0.
float header_value(std::span<const float> head, size_t index);
// The camera position from the header's `cam` slots.
std::array<float, 3> camera_of(std::span<const float> head);

// Ids, counts and flag words: truncation toward zero; NaN and negative
// values give 0; values at or above 4294967295 (infinity included) give
// 4294967295.
uint32_t scene_u32(float value);
// `render_order`: truncation toward zero saturating at the 32-bit range
// (infinities included), NaN giving 0.
int32_t scene_i32(float value);

// How many draw records the frame reads for a `draw_count` slot value
// (at most 65536), and how many lamps it copies for `lamp_count` (at most 1024).
size_t draw_records_to_read(float draw_count);
size_t lamps_to_copy(float lamp_count);

using Vec4 = std::array<float, 4>;

// The scene shader's uniform: 75 vec4 in this order, 1200 bytes.
struct Frame {
    std::array<Vec4, 4> view_proj;
    std::array<Vec4, 4> light_proj;
    Vec4 sun_dir;    // w: shadows_on
    Vec4 sun_col;
    Vec4 sky;
    Vec4 ground;
    Vec4 ambient;
    Vec4 fog;        // w: fog_kind
    Vec4 fog_range;  // near or density, far, exposure
    Vec4 cam;        // w: tone_mapping
    std::array<Vec4, 4> inv_vp;
    Vec4 sky_top;    // w: has_sky
    Vec4 sky_mid;    // w: sky_mode
    Vec4 sky_bot;    // w: sky_k
    Vec4 env;        // intensity, env colours present
    Vec4 env_top;
    Vec4 env_bot;
    Vec4 env_gnd;
    std::array<Vec4, 32> lights;
    Vec4 nl;         // lamp count 0..8, bloom on
    std::array<Vec4, 12> casc;
    Vec4 csplit;     // w: cascade count 1..3
    Vec4 ctexel;
    Vec4 cl;         // filled by the caller
};
static_assert(sizeof(Frame) == 1200, "Frame must match the shader's uniform block");

// The Frame for a header. Slots beyond the end of a short header read as 0.
Frame build_frame_uniform(std::span<const float> header);

// A linear colour channel clamped to 0..1 (NaN giving 0) and sRGB-encoded,
// in double precision.
double encoded_channel(double linear);

// The sRGB-encoded clear colour for the header's `background` slots.
std::array<double, 4> encoded_clear_colour(std::span<const float> head);


}  // namespace qz
