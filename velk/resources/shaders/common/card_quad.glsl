// The quad of a screen card, from the one point the card draws: the rectangle `lower` to `upper`
// in normalised device coordinates, texture coordinates 0 to 1 across it, at the far plane.
// Cards are interface surfaces: at the far plane they land on a cleared depth buffer (the test is
// GL_LEQUAL) and write back only the depth that was there, so the sprites and text that an
// interface pass draws over a card after it still pass the depth test.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

out vec2 v_texture_coord;

void emit_card(vec2 lower, vec2 upper)
{
    for (int corner = 0; corner < 4; ++corner) {
        vec2 across = vec2(corner & 1, corner >> 1);
        v_texture_coord = across;
        gl_Position = vec4(mix(lower, upper, across), 1.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
