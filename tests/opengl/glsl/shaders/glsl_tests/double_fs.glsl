#version 400
// A double-precision uniform, a type that Program lists but cannot set.
uniform dmat2 u_dmat2;
out vec4 frag_color;
void main() {
    frag_color = vec4(float(u_dmat2[0][0]));
}
