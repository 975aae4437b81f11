#version 330 compatibility
#include "velk.opengl.stage_setup.stage_setup_uniform_block"

// Position-only records: the double position split into a high and a low float triple.
layout(location = 0) in vec3 a_position_high;
layout(location = 1) in vec3 a_position_low;

uniform mat4 u_world_hi;
uniform mat4 u_world_lo;

out vec3 v_eye_relative;

void main()
{
    // Subtract the eye while the values are still split, so that kilometre-scale coordinates keep
    // their millimetres once only the difference is left in single precision.
    vec4 local = vec4(a_position_high + a_position_low, 1.0);
    vec3 high = (u_world_hi * local).xyz - stage_setup.eye_high;
    vec3 low = (u_world_lo * local).xyz - stage_setup.eye_low;
    v_eye_relative = high + low;

    gl_Position = stage_setup.proj * stage_setup.view * vec4(v_eye_relative, 1.0);
    // Logarithmic depth keeps precision from a metre to beyond the geostationary ring.
    gl_Position.z = (log2(max(1e-6, 1.0 + gl_Position.w)) * stage_setup.log_z_fcoef - 1.0) * gl_Position.w;
}
