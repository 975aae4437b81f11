"""Primitive restart state of a draw call."""
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch


cdef class PrimitiveRestart:
    """Whether an index value restarts the primitive, and which value."""

    def __cinit__(self, *args, **kwargs):
        self._enabled = False
        self._index = 0

    property enabled:
        def __get__(self):
            return self._enabled

        def __set__(self, value):
            self._enabled = value
            advance_raster_epoch()

    property index:
        def __get__(self):
            return self._index

        def __set__(self, value):
            self._index = value
            advance_raster_epoch()
