// Pictures are premultiplied: colour and alpha scale together.

layout(binding = 0) uniform sampler2D tex;

in vec2 coord;
flat in float opacity;
layout(location = 0) out vec4 out_colour;

void main() {
    out_colour = texture(tex, coord) * opacity;
}
