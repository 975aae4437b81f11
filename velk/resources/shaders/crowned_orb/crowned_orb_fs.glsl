#version 330 compatibility
// Crowned orbs: the filled surface lit by its own normals, the lattice lines on the near half only.
#include "../common/pick_output.glsl"
#include "../common/tinted_surface.glsl"

uniform vec4 u_color;
uniform float u_id;

in vec3 v_eye_relative;
in vec3 v_normal;

void main()
{
    bool line = is_line_fragment(dFdx(v_eye_relative), dFdy(v_eye_relative));
    gl_FragDepth = surface_depth(line);
    if (line) {
        if (on_far_side(v_normal, v_eye_relative))
            discard;
        write_fragment(edge_color(u_color), u_id);
    } else {
        if (u_color.a <= 0.0)
            discard;
        write_fragment(lit_fill(u_color, v_normal, v_eye_relative), u_id);
    }
}
