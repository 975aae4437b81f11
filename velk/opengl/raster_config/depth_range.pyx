"""Depth range of a draw call."""


cdef class DepthRange:
    """The window depths that normalised depth -1 and 1 map to."""

    def __cinit__(self, *args, **kwargs):
        self.near = 0.0
        self.far = 1.0
