#version 330 compatibility
#include "velk.opengl.stage_setup.stage_setup_uniform_block"
#include "../common/log_depth.glsl"
#include "../common/pick_output.glsl"

in vec2 v_texture_coord;

uniform sampler2D u_texture_sampler;
uniform float u_id;

void main()
{
    gl_FragDepth = fragment_log_depth(gl_FragCoord, stage_setup.log_z_fcoef);
    write_fragment(vec4(texture(u_texture_sampler, v_texture_coord).rgb, 1.0), u_id);
}
