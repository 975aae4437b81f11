#version 330 compatibility
// A point shows once u_time_offset has reached its time value and fades out over the next unit of time.
#include "wide_segment_fs.glsl"

uniform float u_time_offset;

in vec4 g_color;
in vec4 g_outline;
in float g_time;

void main()
{
    if (g_time > u_time_offset)
        discard;
    vec4 color = line_color(g_color, g_outline);
    color.a *= 1.0 - clamp(u_time_offset - g_time, 0.0, 1.0);
    write_line_fragment(color);
}
