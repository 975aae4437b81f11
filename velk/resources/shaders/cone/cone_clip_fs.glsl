#version 330 compatibility
// Sweep volumes: a sensor's field of regard around a site on the globe. The volume is clipped by the
// Earth: what lies below the ellipsoid's surface, or behind the Earth as seen from the eye, is not
// drawn, so a ground station's volume rises from the ground and one on the far side of the globe
// stays hidden. Both faces of the translucent surface show, and every edge.
#include "../common/eye_relative.glsl"
#include "../common/pick_output.glsl"
#include "../common/tinted_surface.glsl"
#include "velk.scene.earth.earth_ellipsoid"

uniform vec4 u_color;
uniform float u_id;

in vec3 v_eye_relative;
in vec3 v_outward;

const vec3 EARTH_RADII = vec3(EARTH_RADIUS, EARTH_RADIUS, EARTH_POLAR_RADIUS);

// Whether the point at `eye_relative` lies inside the Earth or behind it, seen from the eye. In
// coordinates scaled by the radii the Earth is the unit sphere: the sight line from the eye meets it
// before the point, or the point lies within it.
bool clipped_by_earth(vec3 eye_relative)
{
    vec3 eye = (stage_setup.eye_high + stage_setup.eye_low) / EARTH_RADII;
    vec3 sight = eye_relative / EARTH_RADII;
    vec3 point = eye + sight;
    if (dot(point, point) < 1.0)
        return true;
    float a = dot(sight, sight);
    float b = dot(eye, sight);
    float c = dot(eye, eye) - 1.0;
    float discriminant = b * b - a * c;
    if (discriminant <= 0.0 || c < 0.0)
        return false;
    float entry = (-b - sqrt(discriminant)) / a;
    return entry > 0.0 && entry < 1.0;
}

void main()
{
    vec3 d_dx = dFdx(v_eye_relative);
    vec3 d_dy = dFdy(v_eye_relative);
    bool line = is_line_fragment(d_dx, d_dy);
    gl_FragDepth = surface_depth(line);
    if (clipped_by_earth(v_eye_relative))
        discard;
    if (line) {
        write_fragment(edge_color(u_color), u_id);
    } else {
        if (u_color.a <= 0.0)
            discard;
        write_fragment(lit_fill(u_color, cross(d_dx, d_dy), v_eye_relative), u_id);
    }
}
