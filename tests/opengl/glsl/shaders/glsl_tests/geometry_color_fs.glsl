#version 330
in vec4 g_color;
out vec4 frag_color;
void main() {
    frag_color = g_color;
}
