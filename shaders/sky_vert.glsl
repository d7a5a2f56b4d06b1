// The sky: one full-screen triangle at the far plane.

out vec2 ndc;

void main() {
    const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    ndc = corners[gl_VertexID];
    gl_Position = vec4(ndc, 1.0, 1.0);
}
