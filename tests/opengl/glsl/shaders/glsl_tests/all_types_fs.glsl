#version 330
// Every uniform feeds the output so that the linker keeps it active.
uniform float u_float;
uniform vec2 u_vec2 = vec2(0.25, 0.5);
uniform vec3 u_vec3;
uniform vec4 u_vec4;
uniform mat2 u_mat2;
uniform mat3 u_mat3;
uniform mat4 u_mat4;
uniform int u_int;
uniform ivec3 u_ivec3;
uniform uint u_uint;
uniform uvec2 u_uvec2;
uniform bool u_bool;
uniform bvec2 u_bvec2;
uniform sampler2D u_sampler;
uniform float u_array[3];
out vec4 frag_color;
void main() {
    vec4 sum = vec4(u_float) + vec4(u_vec2, u_vec3.xy) + u_vec4 + u_mat4[0];
    sum += vec4(u_mat2[0], u_mat3[0].xy) + vec4(float(u_int), vec3(u_ivec3));
    sum += vec4(float(u_uint), vec2(u_uvec2), u_bool ? 1.0 : 0.0);
    sum += vec4(u_bvec2.x ? 1.0 : 0.0, u_bvec2.y ? 1.0 : 0.0, u_array[1], 0.0);
    frag_color = sum + texture(u_sampler, vec2(0.5));
}
