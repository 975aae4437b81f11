#version 330
uniform vec4 u_color;
uniform float u_scale = 0.5;
out vec4 frag_color;
void main() {
    frag_color = u_color * u_scale;
}
