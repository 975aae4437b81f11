"""The clip-rectangle (scissor) test of a draw call."""
from velk.opengl.glconst cimport GL_SCISSOR_TEST
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch

cdef tuple _EMPTY_RECTANGLE = (0, 0, 0, 0)


cdef class ClipRectRule:
    """Whether drawing is clipped, and to which rectangle (window pixels)."""

    def __cinit__(self, *args, **kwargs):
        self.enable_cap = GL_SCISSOR_TEST
        self._rectangle = Rectanglei(*_EMPTY_RECTANGLE)

    property enabled:
        def __get__(self):
            return self._enabled

        def __set__(self, value):
            self._enabled = value
            advance_raster_epoch()

    property rectangle:
        """The clip rectangle, shared with whoever assigned it, or None."""
        def __get__(self):
            return self._rectangle

        def __set__(self, value):
            self._rectangle = value
            advance_raster_epoch()
