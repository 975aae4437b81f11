#version 330
#include "velk.opengl.stage_setup.stage_setup_uniform_block"
out vec4 frag_color;
void main() {
    frag_color = vec4(stage_setup.view_width, stage_setup.view_height, stage_setup.log_z_near, 1.0);
}
