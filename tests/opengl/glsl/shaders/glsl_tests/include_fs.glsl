#version 330
#include "lib/palette.glsl"
#include "lib\palette.glsl"
out vec4 frag_color;
void main() {
    frag_color = palette_color();
}
