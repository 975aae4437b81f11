"""Primitive restart state of a draw call."""


cdef class PrimitiveRestart:
    """Whether an index value restarts the primitive, and which value."""

    def __cinit__(self, *args, **kwargs):
        self.enabled = False
        self.index = 0
