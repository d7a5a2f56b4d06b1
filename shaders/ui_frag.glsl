// Premultiplied texels scaled by the layer's opacity; blending is
// premultiplied too, so a layer composes correctly at any opacity.

layout(binding = 0) uniform sampler2D tex;
layout(std140, binding = 1) uniform LayerBlock {
    vec4 rect;
    vec4 extra;
} U;

in vec2 coord;
layout(location = 0) out vec4 out_colour;

void main() {
    out_colour = texture(tex, coord) * U.extra.x;
}
