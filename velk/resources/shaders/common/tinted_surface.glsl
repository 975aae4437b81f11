// Shading of the tinted meshes. Each draws one index list twice with the same program and uniforms:
// filled triangles, then the same indices as lines. Only the rasterised primitive tells the two
// apart: along a line the interpolated position changes in the line's direction alone, so its two
// screen derivatives are parallel, while across a triangle they span the facet.
#include "velk.opengl.stage_setup.stage_setup_uniform_block"
#include "log_depth.glsl"

// How far a line fragment is pulled towards the eye, in window depth. With logarithmic depth a
// fixed step is a fixed fraction of the distance to the eye (about a thousandth for the far planes
// we use), which covers the gap between a line and the facets it lies on, its own fill's or those
// of a body of the same size (a graticule on the Earth), while leaving lines behind anything
// clearly nearer hidden.
const float LINE_DEPTH_PULL = 5e-5;

// The fragment's logarithmic depth, with the lines kept in front of the surface they outline instead
// of fighting it for depth. Every fragment of a tinted mesh writes it; call it where all fragments of
// the primitive run (it takes screen derivatives).
// A line is pulled towards the eye by LINE_DEPTH_PULL. A line's fragment also covers a whole pixel
// whose centre lies up to half a pixel off the line, where the fill under it may be nearer by that
// much of its depth slope, which on a surface seen at a grazing angle (the ground towards the horizon)
// is far more than the pull; so a fill is pushed back by its depth change over a pixel, as a polygon
// offset would.
float surface_depth(bool line)
{
    float depth = fragment_log_depth(gl_FragCoord, stage_setup.log_z_fcoef);
    float slope = fwidth(depth);
    return line ? max(depth - LINE_DEPTH_PULL, 0.0) : min(depth + slope, 1.0);
}

// Whether the fragment belongs to a line, from the screen derivatives of an interpolated position.
bool is_line_fragment(vec3 d_dx, vec3 d_dy)
{
    return length(cross(d_dx, d_dy)) <= 1e-3 * length(d_dx) * length(d_dy);
}

// A surface point that a convex body around its own origin hides from the eye: its outward
// direction from that origin points away from the eye.
bool on_far_side(vec3 outward, vec3 eye_relative)
{
    return dot(outward, eye_relative) > 0.0;
}

// The fill colour lit by a headlight: surfaces turned towards the eye are brightest.
vec4 lit_fill(vec4 color, vec3 normal, vec3 eye_relative)
{
    float facing = abs(dot(normalize(normal), normalize(eye_relative)));
    return vec4(color.rgb * (0.3 + 0.7 * facing), color.a);
}

// The line colour: lighter than the fill and at least half opaque, so that the edges of a faint or
// fully transparent fill still show.
vec4 edge_color(vec4 color)
{
    return vec4(mix(color.rgb, vec3(1.0), 0.45), mix(0.5, 1.0, color.a));
}
