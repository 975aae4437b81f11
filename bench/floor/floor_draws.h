// Plain C++ draw loops: the GL calls an ideal renderer makes to draw one small mesh many times with
// one program, knowing its two pass setups in advance. The floor the draw context's per-draw cost is
// measured against. Every draw binds the vertex array, draws and unbinds it again, as velk's drawables
// do; the colour does not change between draws, so it is uploaded once.
#pragma once
#include <GL/glew.h>

namespace floor_draws {

struct Mesh {
    GLuint program;
    GLuint vertex_array;
    GLint color_location;
    GLsizei index_count;
    float color[4];
};

// Setup "plain": a default RasterConfig, that is GL's initial state but for the depth test, on with
// GL_LEQUAL. Setup "layered": blending (GL_ONE, GL_ONE) and back-face culling on as well. The factors
// and face are set once: they have no effect while their switch is off, so only the two switches
// change between the setups. Both loops assume every other state is GL's initial one, and end with
// glFinish.
void draw_repeated(const Mesh& mesh, int draws);     // plain, plain, plain...

// The same GL calls one at a time, for a loop in Python: the plain setup and the colour, then per draw
// the colour again (uploaded only if it differs), the draw, the unbinding.
void begin(const Mesh& mesh);
void set_color(const Mesh& mesh, const float color[4]);
void bind_and_draw(const Mesh& mesh);
void unbind();
void draw_alternating(const Mesh& mesh, int draws);  // plain, layered, plain, layered...

}  // namespace floor_draws
