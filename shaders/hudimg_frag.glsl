// The source scaled by the opacity, cut to the canvas, and multiplied by
// the mask's coverage where a clip applied. Sources and masks are
// premultiplied, so colour and alpha scale together.

layout(binding = 0) uniform sampler2D atlas;
layout(binding = 1) uniform sampler2D src;

in vec2 coord;
in vec2 canvas_point;
flat in vec4 sizes;
flat in vec4 mask_rect;
flat in vec4 mask_uv;
layout(location = 0) out vec4 out_colour;

void main() {
    if (any(lessThan(canvas_point, vec2(0.0))) || any(greaterThan(canvas_point, sizes.xy))) {
        out_colour = vec4(0.0);
        return;
    }
    vec4 colour = textureLod(src, coord, 0.0) * sizes.z;
    if (sizes.w > 0.5) {
        vec2 m = (canvas_point - mask_rect.xy) / mask_rect.zw;
        if (any(lessThan(m, vec2(0.0))) || any(greaterThan(m, vec2(1.0)))) {
            out_colour = vec4(0.0);
            return;
        }
        colour *= textureLod(atlas, mix(mask_uv.xy, mask_uv.zw, m), 0.0).a;
    }
    out_colour = colour;
}
