#version 330 compatibility
#include "../common/pick_output.glsl"

in vec2 v_texture_coord;

uniform sampler2D u_texture_sampler;
uniform float u_id;

void main()
{
    write_fragment(vec4(texture(u_texture_sampler, v_texture_coord).rgb, 1.0), u_id);
}
