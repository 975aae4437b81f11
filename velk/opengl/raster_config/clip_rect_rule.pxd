from velk.opengl.gl cimport GLenum
from quallo.rectanglei cimport Rectanglei

# The clip-rectangle test: `enabled` switches `enable_cap` (GL_SCISSOR_TEST); `rectangle` is the
# glScissor box in window pixels, or None.
cdef class ClipRectRule:
    cdef readonly GLenum enable_cap
    cdef bint enabled
    cdef Rectanglei rectangle
