"""Depth range of a draw call."""
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch


cdef class DepthRange:
    """The window depths that normalised depth -1 and 1 map to."""

    def __cinit__(self, *args, **kwargs):
        self._near = 0.0
        self._far = 1.0

    property near:
        def __get__(self):
            return self._near

        def __set__(self, value):
            self._near = value
            advance_raster_epoch()

    property far:
        def __get__(self):
            return self._far

        def __set__(self, value):
            self._far = value
            advance_raster_epoch()
