#version 330 compatibility
// Crowned orbs: the mesh record carries a position (high and low part), a unit normal and texture
// coordinates.
#include "../common/eye_relative.glsl"

layout(location = 0) in vec3 position_high;
layout(location = 1) in vec3 position_low;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec2 texture_coord;

out vec3 v_eye_relative;
out vec3 v_normal;

void main()
{
    v_eye_relative = eye_relative_model(position_high, position_low);
    v_normal = mat3(u_world_hi) * normal;
    gl_Position = project_eye_relative(v_eye_relative);
}
