"""A renderable's draw loop over the draw context, in Cython as renderables are written."""
from velk.opengl.context cimport Context
from velk.opengl.gl cimport glFinish
from velk.opengl.glconst cimport GL_TRIANGLES
from velk.opengl.glsl.program cimport Uniform
from velk.opengl.pass_setup cimport PassSetup


def draw(Context context not None, PassSetup even_setup not None, PassSetup odd_setup not None,
         Uniform color not None, color_value, int index_count, int draws):
    """Draw `draws` times as a renderable does: set the colour, draw, unbind the vertex array.

    Draw n uses the even or the odd setup by the parity of n; pass one setup twice to repeat it.
    Ends with glFinish, so the time taken includes the driver's work.
    """
    cdef PassSetup setup
    cdef int n
    for n in range(draws):
        setup = odd_setup if n & 1 else even_setup
        color.value = color_value
        context.draw(GL_TRIANGLES, index_count, setup)
        setup.vertex_array.unbind()
    glFinish()
