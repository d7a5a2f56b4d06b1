// Shared by every scene stage, after colour.glsl: the Frame uniform and the
// functions that read it. Colours arrive linear; the fragment stages write
// sRGB-encoded values into non-sRGB targets, so blending happens on encoded
// values.

layout(std140, binding = 0) uniform FrameBlock {
    mat4 view_proj;
    mat4 light_proj;
    vec4 sun_dir;    // w: shadows on
    vec4 sun_col;
    vec4 sky;
    vec4 ground;
    vec4 ambient;
    vec4 fog;        // w: fog kind (0 none, 1 linear, 2 exponential squared)
    vec4 fog_range;  // x near or density, y far, z exposure
    vec4 cam;        // w: tone mapping (0 none, 1 ACES, 2 neutral)
    mat4 inv_vp;
    vec4 sky_top;    // w: has sky
    vec4 sky_mid;    // w: sky mode
    vec4 sky_bot;    // w: sky k
    vec4 env;        // x intensity, y engine colours present
    vec4 env_top;
    vec4 env_bot;
    vec4 env_gnd;
    vec4 lights[32]; // 8 lamps, 4 vec4 each
    vec4 nl;         // x lamp count, y bloom on
    mat4 casc[3];
    vec4 csplit;     // xyz cascade far distances, w cascade count
    vec4 ctexel;     // xyz shadow texel size per cascade
    vec4 cl;         // render width, height, clustered lamps on, depth slice factor
} F;

const uint LIT = 1u;
const uint VCOL = 2u;
const uint RECV = 8u;
const uint SRGB = 64u;
const uint FLIPY = 128u;
const uint VOXEL = 256u;
const uint NOTONE = 512u;
const uint FRONT = 8192u;
const uint BACK = 16384u;
const uint NOFOG = 32768u;
const uint WATER = 1048576u;
const uint GRASS = 2097152u;

const float PI = 3.14159265;

bool has_flag(uint flags, uint flag) { return (flags & flag) != 0u; }

// A flag word arrives as a float holding an integer below 2^24, which a
// float holds exactly; truncation reads it back unchanged. Rounding by
// adding 0.5 is not exact above 2^23, where X.5 rounds to even.
uint flag_word(float w) { return uint(w); }

vec3 tonemap(vec3 c) {
    float ex = F.fog_range.z > 0.0 ? F.fog_range.z : 1.0;
    if (F.cam.w > 1.5) return neutral(c * ex);
    if (F.cam.w > 0.5) return aces(c * ex);
    return c;
}

float fog_factor(float depth) {
    float f = smoothstep_edges(F.fog_range.x, F.fog_range.y, depth);
    if (F.fog.w > 1.5) {
        float dd = F.fog_range.x * depth;
        f = 1.0 - exp(-dd * dd);
    }
    return f;
}

// Fog mixed in sRGB space, as WebGL mixes it on encoded output.
vec3 fog(vec3 c, float depth) {
    if (F.fog.w < 0.5) return c;
    return dec(mix(enc(c), enc(F.fog.rgb), fog_factor(depth)));
}

// Fog mixed on linear colour, for frames that tone-map after bloom.
vec3 fog_lin(vec3 c, float depth) {
    if (F.fog.w < 0.5) return c;
    return mix(c, F.fog.rgb, fog_factor(depth));
}

vec3 sky_at(float h) {
    if (F.sky_mid.w < 2.5) return mix(F.sky_bot.rgb, F.sky_top.rgb, clamp(h * F.sky_bot.w, 0.0, 1.0));
    float t = clamp(h, 0.0, 1.0);
    if (t < 0.25) return mix(F.sky_bot.rgb, F.sky_mid.rgb, t / 0.25);
    return mix(F.sky_mid.rgb, F.sky_top.rgb, (t - 0.25) / 0.75);
}

vec3 env_at(float h) {
    if (h < 0.0) return mix(F.env_bot.rgb * 0.5, F.env_gnd.rgb, clamp(-6.0 * h, 0.0, 1.0));
    return mix(F.env_bot.rgb, F.env_top.rgb, pow(clamp(h, 0.0, 1.0), 0.6));
}
