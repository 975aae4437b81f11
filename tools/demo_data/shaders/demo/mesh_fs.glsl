#version 330 compatibility
#include "velk.opengl.stage_setup.stage_setup_uniform_block"

in vec3 v_eye_relative;

uniform vec4 u_color;
uniform float u_id;

layout(location = 0) out vec4 out_color;
layout(location = 1) out float out_id;

void main()
{
    // Flat facet normal from screen-space derivatives: the position-only meshes carry no normals.
    vec3 normal = normalize(cross(dFdx(v_eye_relative), dFdy(v_eye_relative)));
    vec3 to_eye = normalize(-v_eye_relative);
    float light = 0.35 + 0.65 * abs(dot(normal, to_eye));
    out_color = vec4(u_color.rgb * light, u_color.a);
    out_id = u_id;
}
