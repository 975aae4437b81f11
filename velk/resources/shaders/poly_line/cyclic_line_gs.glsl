#version 330 compatibility
// Wide segments of a ring line, all u_outline_distance pixels wide. The slots the line has not reached
// yet all sit on its first point, so their segments have no length and are left out, as are segments
// touching a point whose position is not finite (a break).
#include "wide_segment_gs.glsl"

uniform float u_outline_distance;

in vec4 v_color[];
in vec4 v_outline[];
in float v_id[];
in float v_finite[];

out vec4 g_color;
out vec4 g_outline;
flat out float g_start_id;
flat out float g_end_id;

bool segment_drawn(int a, int b)
{
    return v_finite[a] > 0.5 && v_finite[b] > 0.5 && gl_in[a].gl_Position != gl_in[b].gl_Position;
}

float half_width(int i)
{
    return 0.5 * u_outline_distance;
}

void set_point(float t)
{
    g_color = mix(v_color[1], v_color[2], t);
    g_outline = mix(v_outline[1], v_outline[2], t);
    g_start_id = v_id[1];
    g_end_id = v_id[2];
}

void main()
{
    draw_wide_segment();
}
