#version 330
#include "glsl_tests.tint_block"
#include "lib/shade_block.glsl"
out vec4 frag_color;
void main() {
    frag_color = tint_block.tint + shade_block.shade;
}
