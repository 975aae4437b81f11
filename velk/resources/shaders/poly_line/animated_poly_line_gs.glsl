#version 330 compatibility
// Wide segments of time-animated polylines. A segment is drawn between two points of one polyline:
// not from a polyline's last point (end type +1) nor to a first point (-1), which leaves out the joins
// between polylines; not when either point has no width (the sentinels) or a position that is not
// finite (a break); not when both points are the same.
#include "wide_segment_gs.glsl"

in vec4 v_color[];
in vec4 v_outline[];
in float v_endtype[];
in float v_time[];
in float v_width[];
in float v_id[];
in float v_finite[];

out vec4 g_color;
out vec4 g_outline;
out float g_time;
flat out float g_start_id;
flat out float g_end_id;

bool segment_drawn(int a, int b)
{
    return v_endtype[a] < 0.5 && v_endtype[b] > -0.5 && v_width[a] > 0.0 && v_width[b] > 0.0
        && v_finite[a] > 0.5 && v_finite[b] > 0.5 && gl_in[a].gl_Position != gl_in[b].gl_Position;
}

float half_width(int i)
{
    return 0.5 * v_width[i];
}

void set_point(float t)
{
    g_color = mix(v_color[1], v_color[2], t);
    g_outline = mix(v_outline[1], v_outline[2], t);
    g_time = mix(v_time[1], v_time[2], t);
    g_start_id = v_id[1];
    g_end_id = v_id[2];
}

void main()
{
    draw_wide_segment();
}
