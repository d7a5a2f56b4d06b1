// Scene draws: materials, lamps, cascaded shadows, fog, tone mapping and
// the engine's voxel, water and grass materials.

layout(binding = 0) uniform sampler2DArrayShadow shadow_map;  // with the comparison sampler
layout(binding = 1) uniform sampler2D tex;                    // with the draw's sampler
layout(std430, binding = 0) readonly buffer Lamps { vec4 LAMPS[]; };
layout(std430, binding = 1) readonly buffer Clusters { uvec2 CLUSTERS[]; };
layout(std430, binding = 2) readonly buffer ClusterLamps { uint CL_IDX[]; };

in VOut {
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

layout(location = 0) out vec4 out_colour;

const float SHADOW_MAP_SIZE = 2048.0;

float shadow_at(int c, vec3 n) {
    vec4 lp = F.casc[c] * vec4(v.wpos + n * F.ctexel[c] * 1.5, 1.0);
    vec2 st = vec2(lp.x * 0.5 + 0.5, -lp.y * 0.5 + 0.5);
    if (st.x < 0.0 || st.x > 1.0 || st.y < 0.0 || st.y > 1.0 || lp.z > 1.0) return 1.0;
    float sum = 0.0;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            vec2 p = st + vec2(float(i), float(j)) / SHADOW_MAP_SIZE;
            // Explicit zero gradients: the lookup may sit in non-uniform flow.
            sum += textureGrad(shadow_map, vec4(p, float(c), lp.z - 0.0008), vec2(0.0), vec2(0.0));
        }
    }
    return sum / 9.0;
}

float cascade_shadow(vec3 n) {
    int nc = int(F.csplit.w + 0.5);
    float dz = v.vdepth;
    int ci = 0;
    if (nc > 1 && dz > F.csplit.x) ci = 1;
    if (nc > 2 && dz > F.csplit.y) ci = 2;
    float lit = 1.0;
    if (!(dz <= F.csplit[min(ci, 2)] || nc == 1)) return lit;
    lit = shadow_at(ci, n);
    float far_split = F.csplit[ci];
    float near_split = ci == 0 ? 0.0 : F.csplit[ci - 1];
    float band = (far_split - near_split) * 0.12;
    if (band <= 0.0) return lit;
    float edge = far_split - band;
    if (ci + 1 < nc && dz > edge) {
        lit = mix(lit, shadow_at(ci + 1, n), (dz - edge) / band);
    } else if (ci + 1 >= nc && nc > 1 && dz > edge) {
        lit = mix(lit, 1.0, (dz - edge) / band);
    }
    return lit;
}

// pow for a distance decay: 0^0 is 1 and 0^d with d > 0 is 0, where GLSL's
// pow is undefined.
float decay_pow(float dist, float decay) {
    if (decay == 0.0) return 1.0;
    if (dist <= 0.0) return decay > 0.0 ? 0.0 : 3.4e38;
    return pow(dist, decay);
}

vec3 lamp_light(vec4 L0, vec4 L1, vec4 L2, vec4 L3, vec3 n) {
    vec3 d = L0.xyz - v.wpos;
    float dist = length(d);
    vec3 l = d / max(dist, 0.0001);
    float att = 1.0 / max(decay_pow(dist, L1.w), 0.01);
    if (L0.w > 0.0) {
        float r = dist / L0.w;
        float q = clamp(1.0 - r * r * r * r, 0.0, 1.0);
        att *= q * q;
    }
    if (L2.w > -1.5) att *= smoothstep_edges(L2.w, L3.x, dot(-l, L2.xyz));
    return L1.rgb * att * max(dot(n, l), 0.0);
}

vec3 lamps_light(vec3 n) {
    vec3 pl = vec3(0.0);
    if (F.cl.z > 0.5) {
        uint cx = min(uint(gl_FragCoord.x / F.cl.x * 16.0), 15u);
        uint cy = min(uint(gl_FragCoord.y / F.cl.y * 9.0), 8u);
        uint cz = uint(clamp(floor(log(max(v.vdepth, 0.5) / 0.5) * F.cl.w), 0.0, 23.0));
        uvec2 cell = CLUSTERS[cx + 16u * cy + 144u * cz];
        for (uint j = 0u; j < cell.y; ++j) {
            uint k = CL_IDX[cell.x + j];
            pl += lamp_light(LAMPS[4u * k], LAMPS[4u * k + 1u], LAMPS[4u * k + 2u], LAMPS[4u * k + 3u], n);
        }
    } else {
        uint count = uint(F.nl.x);
        for (uint k = 0u; k < count && k < 8u; ++k) {
            pl += lamp_light(F.lights[4u * k], F.lights[4u * k + 1u], F.lights[4u * k + 2u], F.lights[4u * k + 3u], n);
        }
    }
    return pl;
}

// The engine's voxel blocks: colour is (tint, lamp light), emissive is
// (day, night, alpha cut), win is (glass tile, frame tile, columns, rows).
vec4 voxel_colour(vec4 tc, vec2 uv) {
    float tint = v.color.r;
    float lamp = v.color.g;
    float day = v.emissive.x;
    float night = v.emissive.y;
    float cut = v.emissive.z;
    if (tc.a < cut) discard;
    if (night > 0.01) {
        float columns = v.win.z;
        float rows = v.win.w;
        float tile = floor(uv.x * columns) + floor((1.0 - uv.y) * rows) * columns;
        if (abs(tile - v.win.x) < 0.5 || abs(tile - v.win.y) < 0.5) {
            vec3 cell = floor(v.wpos + 0.001);
            float on = step(0.55, fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453));
            if (on > 0.5) {
                vec3 c = mix(tc.rgb * 0.4, vec3(1.0, 0.8, 0.45), 0.85) * (0.6 + 0.4 * night);
                return vec4(fog(c, v.vdepth), max(tc.a, 0.92 * night));
            }
        }
    }
    vec3 light = max(vec3(day), vec3(1.0, 0.82, 0.55) * lamp);
    vec3 c = tc.rgb * pow(max(tint * light, vec3(0.0)), vec3(2.2));
    return vec4(fog(c, v.vdepth), tc.a);
}

void main() {
    uint flags = v.flags;
    bool front = gl_FrontFacing;
    if ((has_flag(flags, FRONT) && !front) || (has_flag(flags, BACK) && front)) discard;

    vec2 uv = has_flag(flags, FLIPY) ? vec2(v.uv.x, 1.0 - v.uv.y) : v.uv;
    vec4 tx = texture(tex, uv);
    if (v.mat.z > 0.5) {
        if (tx.a > 0.0) tx.rgb /= tx.a;
        if (tx.a < max(v.mat.x, 0.004)) discard;
    }
    if (has_flag(flags, SRGB)) tx.rgb = dec(tx.rgb);

    if (has_flag(flags, VOXEL)) {
        vec4 voxel = voxel_colour(tx, uv);
        out_colour = vec4(enc(voxel.rgb), voxel.a);
        return;
    }

    vec3 c = v.color.rgb * tx.rgb;
    float alpha = v.color.a * tx.a;

    if (has_flag(flags, LIT)) {
        vec3 n = dot(v.n, v.n) > 0.0 ? normalize(v.n) : vec3(0.0);
        if (!front) n = -n;
        vec3 hemi = mix(F.ground.rgb, F.sky.rgb, n.y * 0.5 + 0.5) + F.ambient.rgb;
        float ndl = max(dot(n, F.sun_dir.xyz), 0.0);
        float lit = 1.0;
        if (F.sun_dir.w > 0.5 && has_flag(flags, RECV)) lit = cascade_shadow(n);
        vec3 pl = lamps_light(n);
        vec3 envlight = F.env.y > 0.5 ? env_at(0.7 * n.y) : sky_at(0.5 * n.y + 0.25) * 0.6;
        vec3 base = c;
        c = base * (1.0 - v.metal) / PI * (hemi + F.sun_col.rgb * ndl * lit + pl) +
            base * (1.0 - v.metal) * envlight * F.env.x * v.mat.y;
    }
    c += v.emissive;

    if (F.nl.y > 0.5) {
        if (!has_flag(flags, NOFOG)) c = fog_lin(c, v.vdepth);
        c = tonemap(c);
    } else {
        if (!has_flag(flags, NOTONE)) c = tonemap(c);
        if (!has_flag(flags, NOFOG)) c = fog(c, v.vdepth);
    }
    vec3 result = enc(c);

    if (has_flag(flags, WATER)) {
        vec2 p = v.wpos.xz;
        float t = v.win.x;
        float g = v.win.y;
        float gw = sin(1.7 * p.x + 2.1 * t) * sin(1.3 * p.y - 1.7 * t) *
                   sin(0.9 * (0.83 * p.x + 1.21 * p.y) + 1.3 * t) *
                   (0.5 + 0.5 * sin(0.23 * p.x - 0.31 * p.y + 0.37 * t));
        result += pow(max(gw, 0.0), 9.0) * 1.6 * g + 0.06 * g * sin(0.4 * p.x - 0.3 * p.y + t);
    }
    out_colour = vec4(result, alpha);
}
