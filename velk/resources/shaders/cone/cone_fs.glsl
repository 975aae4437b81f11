#version 330 compatibility
// Icosahedra and graticules: closed convex shells around their own origin. The filled triangles
// are lit facets (back faces are culled), the lines are drawn only on the half that faces the eye.
#include "../common/pick_output.glsl"
#include "../common/tinted_surface.glsl"

uniform vec4 u_color;
uniform float u_id;

in vec3 v_eye_relative;
in vec3 v_outward;

void main()
{
    vec3 d_dx = dFdx(v_eye_relative);
    vec3 d_dy = dFdy(v_eye_relative);
    bool line = is_line_fragment(d_dx, d_dy);
    gl_FragDepth = surface_depth(line);
    if (line) {
        if (on_far_side(v_outward, v_eye_relative))
            discard;
        write_fragment(edge_color(u_color), u_id);
    } else {
        // A fully transparent fill is not there: it neither tints nor takes the pick id.
        if (u_color.a <= 0.0)
            discard;
        write_fragment(lit_fill(u_color, cross(d_dx, d_dy), v_eye_relative), u_id);
    }
}
