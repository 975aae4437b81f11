#version 330 compatibility
#include "wide_segment_fs.glsl"

in vec4 g_color;
in vec4 g_outline;

void main()
{
    write_line_fragment(line_color(g_color, g_outline));
}
