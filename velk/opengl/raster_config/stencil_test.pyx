"""Stencil test state of a draw call."""
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch


cdef class StencilTest:
    """Whether the stencil test runs, with the settings of front and back faces."""

    def __cinit__(self, *args, **kwargs):
        self._enabled = False
        self._front_face = FaceRefRule()
        self._back_face = FaceRefRule()

    property enabled:
        def __get__(self):
            return self._enabled

        def __set__(self, value):
            self._enabled = value
            advance_raster_epoch()

    property front_face:
        """Settings for front faces (shared, not copied)."""
        def __get__(self):
            return self._front_face

        def __set__(self, value):
            if value is None:
                raise TypeError("a stencil test needs a FaceRefRule for each face, not None")
            self._front_face = value
            advance_raster_epoch()

    property back_face:
        """Settings for back faces (shared, not copied)."""
        def __get__(self):
            return self._back_face

        def __set__(self, value):
            if value is None:
                raise TypeError("a stencil test needs a FaceRefRule for each face, not None")
            self._back_face = value
            advance_raster_epoch()
