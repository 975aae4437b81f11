"""Which colour channels a draw writes."""
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch


cdef class ChannelGate:
    """The colour write mask: one flag per channel."""

    def __cinit__(self, bint red, bint green, bint blue, bint alpha):
        self._red = red
        self._green = green
        self._blue = blue
        self._alpha = alpha

    property red:
        def __get__(self):
            return self._red

        def __set__(self, value):
            self._red = value
            advance_raster_epoch()

    property green:
        def __get__(self):
            return self._green

        def __set__(self, value):
            self._green = value
            advance_raster_epoch()

    property blue:
        def __get__(self):
            return self._blue

        def __set__(self, value):
            self._blue = value
            advance_raster_epoch()

    property alpha:
        def __get__(self):
            return self._alpha

        def __set__(self, value):
            self._alpha = value
            advance_raster_epoch()
