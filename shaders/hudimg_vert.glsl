// drawImage of the heads-up display: the source's rectangle on the
// destination quad (its corners under the canvas transform), optionally
// masked by a clip picture of the atlas.

layout(location = 0) in vec4 p01;   // corners 0 and 1 (top-left, top-right), canvas pixels
layout(location = 1) in vec4 p23;   // corners 2 and 3 (bottom-left, bottom-right)
layout(location = 2) in vec4 uv;    // the source rectangle: left, top, right, bottom
layout(location = 3) in vec4 rect;  // the layer in normalised device coordinates
layout(location = 4) in vec4 cs;    // canvas w, h, opacity, 1 with a mask
layout(location = 5) in vec4 mr;    // the mask's x, y, w, h in canvas pixels
layout(location = 6) in vec4 muv;   // the mask in the atlas

out vec2 coord;
out vec2 canvas_point;
flat out vec4 sizes;  // canvas w, h, opacity, mask
flat out vec4 mask_rect;
flat out vec4 mask_uv;

void main() {
    int i = gl_VertexID;
    vec2 q = i == 0 ? p01.xy : i == 1 ? p01.zw : i == 2 ? p23.xy : p23.zw;
    vec2 c = vec2(float(i & 1), float(i >> 1));
    vec2 t = q / cs.xy;
    gl_Position = vec4(mix(rect.x, rect.z, t.x), mix(rect.y, rect.w, t.y), 0.0, 1.0);
    coord = mix(uv.xy, uv.zw, c);
    canvas_point = q;
    sizes = cs;
    mask_rect = mr;
    mask_uv = muv;
}
