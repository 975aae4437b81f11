// Fragment stage of both air shell programs: the light scattered along the view ray through the shell.
// The including stage defines EYE_OUTSIDE_SHELL: true when the ray enters the shell from space, false
// when it starts at the eye inside it.
#include "velk.opengl.stage_setup.stage_setup_uniform_block"
#include "../common/log_depth.glsl"
#include "../common/pick_output.glsl"
#include "scattering.glsl"

in vec3 v_eye_relative;
uniform float u_id;

void main()
{
    gl_FragDepth = fragment_log_depth(gl_FragCoord, stage_setup.log_z_fcoef);
    vec4 sky = scattered_light(stage_setup.eye_high + stage_setup.eye_low, v_eye_relative, EYE_OUTSIDE_SHELL);
    // Air too thin to show leaves colour and pick id of what lies behind untouched.
    if (sky.a < 0.5 / 255.0)
        discard;
    write_fragment(sky, u_id);
}
