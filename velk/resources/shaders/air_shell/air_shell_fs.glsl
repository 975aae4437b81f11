#version 330 compatibility
// The shell seen from space: the light scattered between where the view ray enters the shell and
// where it leaves it or meets the ground.
#include "velk.opengl.stage_setup.stage_setup_uniform_block"
#include "../common/log_depth.glsl"
#include "../common/pick_output.glsl"
#include "scattering.glsl"

in vec3 v_eye_relative;
uniform float u_id;

void main()
{
    gl_FragDepth = fragment_log_depth(gl_FragCoord, stage_setup.log_z_fcoef);
    vec4 sky = scattered_light(stage_setup.eye_high + stage_setup.eye_low, v_eye_relative, true);
    // Air too thin to show leaves colour and pick id of what lies behind untouched.
    if (sky.a < 0.5 / 255.0)
        discard;
    write_fragment(sky, u_id);
}
