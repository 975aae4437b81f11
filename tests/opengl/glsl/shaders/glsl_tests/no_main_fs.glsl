#version 330
out vec4 frag_color;
void shade() {
    frag_color = vec4(1.0);
}
