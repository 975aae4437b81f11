// Vertex stage of both air shell programs: the shell's ellipsoid placed eye-relative, with the
// eye-relative position handed on for the per-fragment view ray. The crowned-orb records carry a
// normal and texture coordinates too, which the shell does not read.
#include "../common/eye_relative.glsl"

layout(location = 0) in vec3 a_position_high;
layout(location = 1) in vec3 a_position_low;

out vec3 v_eye_relative;

void main()
{
    v_eye_relative = eye_relative_model(a_position_high, a_position_low);
    gl_Position = project_eye_relative(v_eye_relative);
}
