// Bloom on a frame that the scene shader has already tone-mapped and
// sRGB-encoded, after colour.glsl. One text for the three fragment stages,
// picked by a define: BLOOM_BRIGHT extracts the bright parts, BLOOM_BLUR is
// one direction of a separable Gaussian blur, BLOOM_COMPOSITE adds the five
// blurred levels to the frame in linear light and applies the colour grade.

layout(std140, binding = 0) uniform BloomBlock {
    vec4 a;
    vec4 b;
    vec4 c;
} U;

in vec2 uv;
layout(location = 0) out vec4 out_colour;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);

vec3 tone(vec3 c, float mode, float ex) {
    if (mode > 1.5) return neutral(c * ex);
    if (mode > 0.5) return aces(c * ex);
    return c;
}

// The inverse of the ACES curve's rational part, per channel.
vec3 rrt_inv(vec3 r) {
    r = clamp(r, 0.0, 0.97);
    vec3 ka = 0.983729 * r - 1.0;
    vec3 kb = 0.432951 * r - 0.0245786;
    vec3 kc = 0.238081 * r + 0.000090537;
    return (-kb - sqrt(max(kb * kb - 4.0 * ka * kc, vec3(0.0)))) / (2.0 * ka);
}

vec3 neutral_inv(vec3 c) {
    float np = max(c.r, max(c.g, c.b));
    if (np > 0.76) {
        float n = min(np, 0.97);
        float peak = 0.24 * 0.24 / (1.0 - n) - 0.24 + 0.76;
        float g = 1.0 - 1.0 / (0.15 * (peak - n) + 1.0);
        c = (c - n * g) / max(1.0 - g, 0.0001) * peak / n;
    }
    float m1 = min(c.r, min(c.g, c.b));
    float m = m1 < 0.04 ? sqrt(max(m1, 0.0) / 6.25) : m1 + 0.04;
    return c + (m - m1);
}

// The linear colour that `tone` turns into c.
vec3 untone(vec3 c, float mode, float ex) {
    if (mode > 1.5) return neutral_inv(c) / ex;
    if (mode > 0.5) {
        const mat3 IN_INV = mat3(vec3(1.764741, -0.147028, -0.036337), vec3(-0.675778, 1.160252, -0.162436),
                                 vec3(-0.088963, -0.013224, 1.198773));
        const mat3 OUT_INV = mat3(vec3(0.643038, 0.059269, 0.005962), vec3(0.311187, 0.931436, 0.063929),
                                  vec3(0.045775, 0.009295, 0.930118));
        return max(IN_INV * rrt_inv(OUT_INV * c), vec3(0.0)) * 0.6 / ex;
    }
    return c;
}

#if defined(BLOOM_BRIGHT)

layout(binding = 0) uniform sampler2D source;

void main() {
    vec3 c = untone(dec(textureLod(source, uv, 0.0).rgb), U.a.y, U.a.z);
    float l = dot(c, LUMA);
    out_colour = vec4(c * smoothstep_edges(U.a.x, U.a.x + 0.01, l), 1.0);
}

#elif defined(BLOOM_BLUR)

layout(binding = 0) uniform sampler2D source;

float gauss(float x, float s) { return 0.39894 * exp(-0.5 * x * x / (s * s)) / s; }

// Every tap reads level 0 of the source with the linear sampler, so the
// first blur of a level also halves the level above it.
void main() {
    float s = U.a.z;
    vec2 step_uv = U.a.xy;
    float w0 = gauss(0.0, s);
    vec3 sum = w0 * textureLod(source, uv, 0.0).rgb;
    float total = w0;
    int taps = int(s);
    for (int i = 1; i < taps; ++i) {
        float w = gauss(float(i), s);
        vec2 offset = step_uv * float(i);
        sum += w * (textureLod(source, uv + offset, 0.0).rgb + textureLod(source, uv - offset, 0.0).rgb);
        total += 2.0 * w;
    }
    out_colour = vec4(sum / total, 1.0);
}

#elif defined(BLOOM_COMPOSITE)

layout(binding = 0) uniform sampler2D level0;
layout(binding = 1) uniform sampler2D level1;
layout(binding = 2) uniform sampler2D level2;
layout(binding = 3) uniform sampler2D level3;
layout(binding = 4) uniform sampler2D level4;
layout(binding = 5) uniform sampler2D frame_tex;

// Contrast, saturation, warmth and vignette; a contrast of 0 or below
// leaves the colour as it is.
vec3 grade(vec3 c, vec2 at) {
    float contrast = U.c.x;
    if (contrast <= 0.0) return c;
    vec3 col = (c - 0.5) * contrast + 0.5;
    float l = dot(col, LUMA);
    col = mix(vec3(l), col, U.c.y);
    col += vec3(U.c.w, 0.0, -U.c.w);
    vec2 d = at - 0.5;
    col *= 1.0 - U.c.z * dot(d, d) * 2.2;
    return clamp(col, 0.0, 1.0);
}

void main() {
    vec3 glow = textureLod(level0, uv, 0.0).rgb * U.b.x + textureLod(level1, uv, 0.0).rgb * U.b.y +
                textureLod(level2, uv, 0.0).rgb * U.b.z + textureLod(level3, uv, 0.0).rgb * U.b.w +
                textureLod(level4, uv, 0.0).rgb * U.a.y;
    vec3 base = dec(textureLod(frame_tex, uv, 0.0).rgb);
    float mode = U.a.z;
    float ex = U.a.w;
    vec3 result;
    if (mode < 0.5) {
        result = enc(base + glow * U.a.x);
    } else {
        // Only the change the glow makes is tone-mapped: the frame stays
        // as the scene shader left it where there is no glow.
        vec3 h = untone(base, mode, ex);
        result = enc(base + tone(h + glow * U.a.x, mode, ex) - tone(h, mode, ex));
    }
    out_colour = vec4(grade(result, uv), 1.0);
}

#endif
