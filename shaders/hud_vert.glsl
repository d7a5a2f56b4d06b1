// Copies of the heads-up display: one picture of the atlas as a quad at
// canvas pixels, placed inside the layer's rectangle.

layout(location = 0) in vec4 dst;   // x, y, w, h in canvas pixels
layout(location = 1) in vec4 uv;    // the picture in the atlas: left, top, right, bottom
layout(location = 2) in vec4 rect;  // the layer in normalised device coordinates
layout(location = 3) in vec4 cs;    // canvas w, h, opacity

out vec2 coord;
flat out float opacity;

void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 t = (dst.xy + c * dst.zw) / cs.xy;
    gl_Position = vec4(mix(rect.x, rect.z, t.x), mix(rect.y, rect.w, t.y), 0.0, 1.0);
    coord = mix(uv.xy, uv.zw, c);
    opacity = cs.z;
}
