#version 330
layout(location = 5) in float a_weight;
in vec3 a_position;
in vec4 a_color;
in vec2 a_unused;
out vec4 v_color;
void main() {
    v_color = a_color * a_weight;
    gl_Position = vec4(a_position, 1.0);
}
