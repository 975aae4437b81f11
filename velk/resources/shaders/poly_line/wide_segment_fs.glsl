// What the fragments of a wide segment share: the outline band along its edges and the pick id of the
// nearer of its two points.
#include "../common/pick_output.glsl"

noperspective in float g_across;
noperspective in float g_half_width;
noperspective in float g_along;
flat in float g_start_id;
flat in float g_end_id;

// The outline colour on the outer pixel of either edge (a quarter of the width on lines narrower than
// four pixels), the line colour inside.
vec4 line_color(vec4 color, vec4 outline)
{
    float band = min(1.0, 0.5 * g_half_width);
    return abs(g_across) > g_half_width - band ? outline : color;
}

float line_id()
{
    return g_along < 0.5 ? g_start_id : g_end_id;
}
