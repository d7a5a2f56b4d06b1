// The engine's sky gradient along the view direction.

in vec2 ndc;
layout(location = 0) out vec4 out_colour;

void main() {
    vec4 w = F.inv_vp * vec4(ndc, 1.0, 1.0);
    vec3 dir = normalize(w.xyz / w.w - F.cam.xyz);
    vec3 colour = sky_at(dir.y);
    // The engine's sky colours are display values already; only a frame
    // that tone-maps after bloom encodes them.
    out_colour = vec4(F.nl.y > 0.5 ? enc(tonemap(colour)) : colour, 1.0);
}
