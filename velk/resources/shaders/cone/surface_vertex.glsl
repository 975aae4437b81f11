// Vertex stage of the position-only meshes (sweep volume, icosahedron, graticule): the mesh record's
// position in a high and a low part, placed by u_world_hi / u_world_lo, with log depth.
#include "../common/eye_relative.glsl"

layout(location = 0) in vec3 position_high;
layout(location = 1) in vec3 position_low;

// Relative to the eye, in world axes (kilometres).
out vec3 v_eye_relative;
// From the mesh's own origin to the vertex, in world axes.
out vec3 v_outward;

void main()
{
    v_eye_relative = eye_relative_model(position_high, position_low);
    v_outward = mat3(u_world_hi) * (position_high + position_low);
    gl_Position = project_eye_relative(v_eye_relative);
}
