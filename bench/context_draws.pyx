"""A renderable's draw loop over the draw context, in Cython and through the draw steps renderables use."""
from quallo.vector4f cimport Vector4f
from velk.opengl.context cimport Context
from velk.opengl.gl cimport glFinish
from velk.opengl.glconst cimport GL_TRIANGLES
from velk.opengl.pass_setup cimport PassSetup
from velk.scene.draw_steps cimport draw_with, set_color, unbind_vertex_array


def draw(Context context not None, PassSetup even_setup not None, PassSetup odd_setup not None,
         Vector4f color not None, int index_count, int draws):
    """Draw `draws` times as a renderable does: set "u_color" of the setup's program, draw, unbind
    the vertex array.

    Draw n uses the even or the odd setup by the parity of n; pass one setup twice to repeat it.
    Ends with glFinish, so the time taken includes the driver's work.
    """
    cdef PassSetup setup
    cdef int n
    for n in range(draws):
        setup = odd_setup if n & 1 else even_setup
        set_color(setup.program, color)
        draw_with(context, GL_TRIANGLES, index_count, setup)
        unbind_vertex_array(setup.vertex_array)
    glFinish()
