#version 330
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
uniform vec4 u_gs_color;
out vec4 g_color;
void main() {
    for (int i = 0; i < 3; ++i) {
        g_color = u_gs_color;
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
