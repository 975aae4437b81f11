// What the fragments of a wide segment share: the outline band along its edges, the pick id of the
// nearer of its two points and the logarithmic depth.
#include "velk.opengl.stage_setup.stage_setup_uniform_block"
#include "../common/log_depth.glsl"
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

// Colour, pick id and depth of a fragment that is drawn.
void write_line_fragment(vec4 color)
{
    gl_FragDepth = fragment_log_depth(gl_FragCoord, stage_setup.log_z_fcoef);
    write_fragment(color, line_id());
}
