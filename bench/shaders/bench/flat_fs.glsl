#version 330 core
uniform vec4 u_color;
uniform float u_id;
layout(location = 0) out vec4 out_color;
layout(location = 1) out float out_id;
void main()
{
    out_color = u_color;
    out_id = u_id;
}
