#version 330
// The uniforms a renderable sets every draw; each feeds the output so that the linker keeps it active.
uniform float u_float;
uniform vec4 u_vec4;
uniform mat3 u_mat3;
uniform mat4 u_mat4;
uniform sampler2D u_sampler;
out vec4 frag_color;
void main() {
    frag_color = vec4(u_float) + u_vec4 + u_mat4[0] + vec4(u_mat3[0], 0.0) + texture(u_sampler, vec2(0.5));
}
