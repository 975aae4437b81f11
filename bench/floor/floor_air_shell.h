// Plain C++ air shell draws: the GL calls an ideal renderer makes to draw the atmosphere shell once per
// frame, knowing its program, vertex array and uniform buffers. Every draw refreshes the sun direction
// and the eye's squared distance in the 80-byte parameter block, uploads the whole block, then binds
// the vertex array, draws and unbinds it, as velk's air shell does. The raster state, the program, the
// two uniform-buffer bindings and the uniforms do not change between draws, so they are set once.
#pragma once
#include <GL/glew.h>

namespace floor_air_shell {

struct Shell {
    GLuint program;
    GLuint vertex_array;
    GLsizei index_count;
    GLuint stage_buffer;
    GLuint stage_binding;
    GLuint block_buffer;
    GLuint block_binding;
    GLint world_hi_location;
    GLint world_lo_location;
    GLint id_location;
    float world_hi[16];
    float world_lo[16];
    float id;
    float sun[3];              // towards the sun, any length
    float eye[3];              // the eye, km from the Earth's centre
    unsigned char block[80];   // the block's constant members, as the host lays them out
};

// `draws` draws of the shell, translucent (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA; GL_ONE, GL_ZERO),
// back faces culled with counter-clockwise fronts, no depth writes; ends with glFinish. Assumes every
// other state is GL's initial one.
void draw(Shell& shell, int draws);

}  // namespace floor_air_shell
