"""Depth test state of a draw call."""
from velk.opengl.glconst cimport GL_LEQUAL


cdef class DepthTest:
    """Whether fragments are depth-tested, and with which comparison.

    On with GL_LEQUAL by default so drawables occlude each other; a drawable
    that must ignore depth switches it off in its own raster configuration.
    """

    def __cinit__(self, *args, **kwargs):
        # Occlusion is the normal case in a scene; LEQUAL rather than LESS so
        # a later draw at equal depth (a pattern over its own fill) still lands.
        self.enabled = True
        self.function = GL_LEQUAL
