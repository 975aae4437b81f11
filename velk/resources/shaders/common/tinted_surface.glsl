// Shading of the tinted meshes. Each draws one index list twice with the same program and uniforms:
// filled triangles, then the same indices as lines. Only the rasterised primitive tells the two
// apart: along a line the interpolated position changes in the line's direction alone, so its two
// screen derivatives are parallel, while across a triangle they span the facet.

// How far a line fragment is pulled towards the eye, in window depth. With logarithmic depth a
// fixed step is a fixed fraction of the distance to the eye (about a thousandth for the far planes
// we use), which covers the gap between a line and the facets it lies on, its own fill's or those
// of a body of the same size (a graticule on the Earth), while leaving lines behind anything
// clearly nearer hidden.
const float LINE_DEPTH_PULL = 5e-5;

// The fragment's depth: a line's pulled towards the eye so that it shows over the surface it
// outlines instead of fighting it for depth. Every fragment of a tinted mesh writes it.
float surface_depth(bool line)
{
    return line ? max(gl_FragCoord.z - LINE_DEPTH_PULL, 0.0) : gl_FragCoord.z;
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
