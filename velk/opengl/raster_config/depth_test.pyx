"""Depth test state of a draw call."""
from velk.opengl.glconst cimport GL_LESS


cdef class DepthTest:
    """Whether fragments are depth-tested, and with which comparison."""

    def __cinit__(self, *args, **kwargs):
        self.enabled = False
        self.function = GL_LESS
