// Plain C++ frame of tinted mesh renderables: the GL calls an ideal renderer makes to draw many small
// meshes, each with a program of its own, a world matrix split into a high and a low float matrix, a
// colour and a pick id, filled and then as lines over the same indices. The floor the renderables'
// per-object cost is measured against.
#pragma once
#include <GL/glew.h>

namespace floor_renderables {

struct Object {
    GLuint program;
    GLuint vertex_array;
    GLint world_hi_location;
    GLint world_lo_location;
    GLint color_location;
    GLint id_location;
    GLsizei index_count;
    double world[16];   // column after column
    float color[4];
    float id;
};

// The raster state every object shares (blending by source alpha into draw buffer 0 only, back faces
// culled with clockwise front faces, no depth writes, depth clamp) is set once, and the stage block's
// buffer bound once at `block_point`; then every object: its program, its four uniforms (the world
// matrix split anew), two draws, its vertex array bound and unbound. Ends with glFinish.
void draw_frame(const Object* objects, int count, GLuint block_point, GLuint block_buffer, int draw_buffers);

}  // namespace floor_renderables
