#version 330
#include "lib/broken.glsl"
out vec4 frag_color;
void main() {
    frag_color = broken_color();
}
