// Fragment stage of the screen cards: the card shows its texture as it is. A card is no object of
// the scene: where it covers the target, the pick id reads 0, nothing.
#include "pick_output.glsl"

uniform sampler2D u_s_tex;

in vec2 v_texture_coord;

void main()
{
    write_fragment(texture(u_s_tex, v_texture_coord), 0.0);
}
