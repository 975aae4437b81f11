#version 330 core
layout(location = 0) in vec3 a_position;
uniform float u_depth;
void main()
{
    gl_Position = vec4(a_position.xy, u_depth, 1.0);
    gl_PointSize = 4.0;
}
