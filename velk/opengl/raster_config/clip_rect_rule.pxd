from velk.opengl.gl cimport GLenum
from quallo.rectanglei cimport Rectanglei

# The clip-rectangle test: `enabled` switches `enable_cap` (GL_SCISSOR_TEST); `rectangle` is the
# glScissor box in window pixels, or None. Fields are written through their properties (see
# raster_epoch.pxd).
cdef class ClipRectRule:
    cdef readonly GLenum enable_cap
    cdef bint _enabled
    cdef Rectanglei _rectangle
