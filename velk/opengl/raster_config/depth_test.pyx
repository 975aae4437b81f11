"""Depth test state of a draw call."""
from velk.opengl.glconst cimport GL_LEQUAL
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch


cdef class DepthTest:
    """Whether fragments are depth-tested, and with which comparison.

    On with GL_LEQUAL by default so drawables occlude each other; a drawable
    that must ignore depth switches it off in its own raster configuration.
    """

    def __cinit__(self, *args, **kwargs):
        # Occlusion is the normal case in a scene; LEQUAL rather than LESS so
        # a later draw at equal depth (a pattern over its own fill) still lands.
        self._enabled = True
        self._function = GL_LEQUAL

    property enabled:
        def __get__(self):
            return self._enabled

        def __set__(self, value):
            self._enabled = value
            advance_raster_epoch()

    property function:
        def __get__(self):
            return self._function

        def __set__(self, value):
            self._function = value
            advance_raster_epoch()
