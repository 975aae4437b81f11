layout(std140) uniform ShadeBlock {
    vec4 shade;
} shade_block;
