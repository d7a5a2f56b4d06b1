// Screen-space ambient occlusion from the main pass's depth buffer, in the
// manner of Alchemy ambient obscurance. One text for the three fragment
// stages, picked by a define: AO_OCCLUSION samples 12 points on a spiral at
// half resolution, AO_BLUR removes the sample pattern with a depth-aware
// 4 × 4 blur, AO_COMPOSITE multiplies the frame by the result (through the
// pipeline's blending).

layout(std140, binding = 0) uniform AoBlock {
    mat4 inv_vp;
    mat4 view_proj;
    vec4 cam;
    vec4 p;  // radius (m), strength, full render width, full render height
} U;

layout(binding = 0) uniform sampler2DMS dep;  // sample 0 is read
layout(binding = 1) uniform sampler2D aot;    // an occlusion texture

in vec2 uv;
layout(location = 0) out vec4 out_colour;

// The world point seen at a full-resolution pixel; false for sky and the
// far plane.
bool world(ivec2 px, out vec3 point) {
    ivec2 size = textureSize(dep);
    px = clamp(px, ivec2(0), size - 1);
    float d = texelFetch(dep, px, 0).r;
    point = vec3(0.0);
    if (d >= 0.99999) return false;
    vec2 at = (vec2(px) + 0.5) / vec2(size);
    vec4 w = U.inv_vp * vec4(at.x * 2.0 - 1.0, 1.0 - at.y * 2.0, d, 1.0);
    point = w.xyz / w.w;
    return true;
}

ivec2 full_pixel(vec2 at) { return ivec2(at * U.p.zw); }

#if defined(AO_OCCLUSION)

// A full-resolution pixel position.
vec2 screen(vec3 point) {
    vec4 c = U.view_proj * vec4(point, 1.0);
    return (c.xy / c.w * vec2(0.5, -0.5) + 0.5) * U.p.zw;
}

// The tangent along one axis from the nearer of the two neighbours, so that
// object edges give no tangent across a depth gap. False when both
// neighbours are sky (geometry one pixel wide): no surface to speak of.
bool tangent(vec3 p0, ivec2 px, ivec2 axis, out vec3 t) {
    vec3 a, b;
    bool has_a = world(px + axis, a);
    bool has_b = world(px - axis, b);
    t = has_a ? a - p0 : vec3(0.0);
    if (has_b && (!has_a || length(p0 - b) < length(t))) t = p0 - b;
    return has_a || has_b;
}

void main() {
    ivec2 px = full_pixel(uv);
    vec3 p0;
    if (!world(px, p0)) {
        out_colour = vec4(1.0);
        return;
    }
    float dist = length(p0 - U.cam.xyz);
    vec3 dx, dy;
    bool has_dx = tangent(p0, px, ivec2(1, 0), dx);
    bool has_dy = tangent(p0, px, ivec2(0, 1), dy);
    vec3 n = cross(dx, dy);
    if (dist > 80.0 || !has_dx || !has_dy || !(dot(n, n) > 0.0)) {
        out_colour = vec4(1.0);
        return;
    }
    n = normalize(n);
    if (dot(n, U.cam.xyz - p0) < 0.0) n = -n;

    float R = U.p.x;
    vec2 s0 = screen(p0);
    float rpx = max(length(screen(p0 + vec3(R, 0.0, 0.0)) - s0),
                    max(length(screen(p0 + vec3(0.0, R, 0.0)) - s0), length(screen(p0 + vec3(0.0, 0.0, R)) - s0)));
    rpx = clamp(rpx, 3.0, 120.0);

    // Turns the spiral differently in neighbouring pixels; the blur removes
    // the pattern.
    float noise = fract(52.9829189 * fract(dot(vec2(px), vec2(0.06711056, 0.00583715))));
    float r2 = 4.0 * R * R;
    float occ = 0.0;
    for (int i = 0; i < 12; ++i) {
        float t = (float(i) + 0.5) / 12.0;
        float angle = float(i) * 2.39996 + noise * 6.2831853;
        vec3 q;
        if (!world(px + ivec2(vec2(cos(angle), sin(angle)) * t * rpx), q)) continue;
        vec3 w = q - p0;
        float ww = dot(w, w);
        if (ww > r2) continue;
        occ += max(dot(w, n) - 0.002 * dist - 0.01, 0.0) / (ww + 0.05) * (1.0 - ww / r2);
    }
    float ao = clamp(1.0 - U.p.y * occ / 12.0 * 2.0, 0.0, 1.0);
    out_colour = vec4(mix(ao, 1.0, smoothstep(50.0, 80.0, dist)), 0.0, 0.0, 1.0);
}

#elif defined(AO_BLUR)

// The depth weight keeps a near object's shadow from bleeding onto the far
// background.
void main() {
    vec3 p0;
    if (!world(full_pixel(uv), p0)) {
        out_colour = vec4(1.0);
        return;
    }
    float d0 = length(p0 - U.cam.xyz);
    vec2 texel = 1.0 / vec2(textureSize(aot, 0));
    float sum = 0.0;
    float total = 0.0;
    for (int y = -2; y <= 1; ++y) {
        for (int x = -2; x <= 1; ++x) {
            vec2 at = uv + (vec2(float(x), float(y)) + 0.5) * texel;
            vec3 q;
            if (!world(full_pixel(at), q)) continue;
            float weight = 1.0 / (1.0 + abs(length(q - U.cam.xyz) - d0) * 8.0 / max(0.05 * d0, 0.05));
            sum += textureLod(aot, at, 0.0).r * weight;
            total += weight;
        }
    }
    out_colour = vec4(total > 0.0 ? sum / total : 1.0, 0.0, 0.0, 1.0);
}

#elif defined(AO_COMPOSITE)

// Sky pixels keep their colour exactly: the half-resolution result is
// filtered up, and would otherwise reach a pixel past an object's edge.
void main() {
    vec3 p0;
    float a = world(ivec2(gl_FragCoord.xy), p0) ? textureLod(aot, uv, 0.0).r : 1.0;
    out_colour = vec4(a, a, a, 1.0);
}

#endif
