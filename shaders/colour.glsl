// Colour functions shared by the scene and bloom shaders: sRGB encoding
// and decoding and the two tone curves.

// GLSL leaves smoothstep undefined for edge0 >= edge1; this is the formula
// for any edges, with equal edges a step at the edge (a spot light without
// penumbra, linear fog with near = far).
float smoothstep_edges(float lo, float hi, float x) {
    if (hi == lo) return x < lo ? 0.0 : 1.0;
    float t = clamp((x - lo) / (hi - lo), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

vec3 enc(vec3 c) {
    vec3 x = clamp(c, 0.0, 1.0);
    vec3 low = 12.92 * x;
    vec3 high = 1.055 * pow(x, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, lessThanEqual(x, vec3(0.0031308)));
}

vec3 dec(vec3 c) {
    vec3 low = c / 12.92;
    vec3 high = pow(max((c + 0.055) / 1.055, vec3(0.0)), vec3(2.4));
    return mix(high, low, lessThanEqual(c, vec3(0.04045)));
}

vec3 aces(vec3 c) {
    const mat3 IN = mat3(vec3(0.59719, 0.07600, 0.02840), vec3(0.35458, 0.90834, 0.13383),
                         vec3(0.04823, 0.01566, 0.83777));
    const mat3 OUT = mat3(vec3(1.60475, -0.10208, -0.00327), vec3(-0.53108, 1.10813, -0.07276),
                          vec3(-0.07367, -0.00605, 1.07602));
    vec3 v = c / 0.6;
    v = IN * v;
    v = (v * (v + 0.0245786) - 0.000090537) / (v * (0.983729 * v + 0.4329510) + 0.238081);
    v = OUT * v;
    return clamp(v, 0.0, 1.0);
}

vec3 neutral(vec3 c) {
    float x = min(c.r, min(c.g, c.b));
    float offset = x < 0.08 ? x - 6.25 * x * x : 0.04;
    c -= offset;
    float peak = max(c.r, max(c.g, c.b));
    if (peak < 0.76) return c;
    const float d = 0.24;
    float np = 1.0 - d * d / (peak + d - 0.76);
    c = c * np / peak;
    float g = 1.0 - 1.0 / (0.15 * (peak - np) + 1.0);
    return mix(c, vec3(np), g);
}
