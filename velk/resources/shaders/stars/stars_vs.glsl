#version 330 compatibility
// The star sphere, placed eye-relative like every drawable; its texture coordinates run along right
// ascension (u) and from the north celestial pole (v = 0) to the south one (v = 1).
#include "../common/eye_relative.glsl"

layout(location = 0) in vec3 a_position_high;
layout(location = 1) in vec3 a_position_low;
layout(location = 3) in vec2 a_texture_coord;

out vec2 v_texture_coord;

void main()
{
    v_texture_coord = a_texture_coord;
    gl_Position = project_eye_relative(eye_relative_model(a_position_high, a_position_low));
}
