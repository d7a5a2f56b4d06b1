// Screen layers and the upscale: one textured rectangle as a 4-vertex strip.

layout(std140, binding = 1) uniform LayerBlock {
    vec4 rect;   // x0, y0, x1, y1 in normalised device coordinates, y up
    vec4 extra;  // x: opacity
} U;

out vec2 coord;

void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    coord = c;
    gl_Position = vec4(mix(U.rect.x, U.rect.z, c.x), mix(U.rect.y, U.rect.w, c.y), 0.0, 1.0);
}
