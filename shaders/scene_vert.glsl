// Scene draws: one instance per draw record, geometry in buffer 0.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 vertex_colour;
layout(location = 10) in vec2 uv;
layout(location = 3) in vec4 m0;
layout(location = 4) in vec4 m1;
layout(location = 5) in vec4 m2;
layout(location = 6) in vec4 m3;
layout(location = 7) in vec4 inst_color;
layout(location = 8) in vec4 inst_emissive;  // w: flag word
layout(location = 9) in vec4 extra;          // metalness, alpha test, env intensity, has texture
layout(location = 11) in vec4 uv0;
layout(location = 12) in vec4 uv1;
// Location 13 (pbr) is part of the instance layout; no shading reads it.

out VOut {
    vec3 n;
    vec4 color;
    vec3 wpos;
    vec3 emissive;
    flat uint flags;
    float metal;
    vec2 uv;
    flat vec4 mat;
    flat vec4 win;
    float vdepth;
} v;

void main() {
    mat4 m = mat4(m0, m1, m2, m3);
    uint flags = flag_word(inst_emissive.w);
    vec4 w = m * vec4(position, 1.0);
    if (has_flag(flags, GRASS)) {
        float gk = position.y * 0.35 * uv0.y;
        float t = uv0.x;
        vec4 still = w;
        w.x += sin(1.7 * t + 0.35 * still.x + 0.21 * still.z) * gk;
        w.z += cos(1.3 * t + 0.19 * still.x + 0.33 * still.z) * gk * 0.6;
    }
    vec4 clip = F.view_proj * w;
    gl_Position = clip;
    v.vdepth = clip.w;

    // Cofactor matrix: the normal transform for any scale, without an inverse.
    vec3 a = m0.xyz;
    vec3 b = m1.xyz;
    vec3 c = m2.xyz;
    vec3 tn = mat3(cross(b, c), cross(c, a), cross(a, b)) * normal;
    v.n = dot(tn, tn) > 0.0 ? normalize(tn) : vec3(0.0);

    v.flags = flags;
    vec3 rgb = inst_color.rgb;
    if (has_flag(flags, VCOL)) rgb *= vertex_colour;
    v.color = vec4(rgb, inst_color.a);
    v.emissive = inst_emissive.rgb;
    v.metal = extra.x;
    v.win = uv0;
    if (has_flag(flags, VOXEL)) {
        v.uv = uv;
    } else {
        v.uv = vec2(uv0.x * uv.x + uv0.z * uv.y + uv1.x, uv0.y * uv.x + uv0.w * uv.y + uv1.y);
    }
    v.mat = vec4(extra.y, extra.z, extra.w, 0.0);
    v.wpos = w.xyz;
}
