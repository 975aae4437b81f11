"""The clip-rectangle (scissor) test of a draw call."""
from velk.opengl.glconst cimport GL_SCISSOR_TEST

cdef tuple _EMPTY_RECTANGLE = (0, 0, 0, 0)


cdef class ClipRectRule:
    """Whether drawing is clipped, and to which rectangle (window pixels)."""

    def __cinit__(self, *args, **kwargs):
        self.enable_cap = GL_SCISSOR_TEST
        self.rectangle = Rectanglei(*_EMPTY_RECTANGLE)

    # Written out rather than `public`, which would list it after `rectangle`.
    property enabled:
        def __get__(self):
            return self.enabled

        def __set__(self, value):
            self.enabled = value

    property rectangle:
        """The clip rectangle, shared with whoever assigned it, or None."""
        def __get__(self):
            return self.rectangle

        def __set__(self, value):
            self.rectangle = value
