"""Face culling state of a draw call."""
from velk.opengl.glconst cimport GL_BACK, GL_CCW
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch


cdef class FacetCulling:
    """Whether faces are culled, which (`face`) and which winding faces front (`winding_order`)."""

    def __cinit__(self, *args, **kwargs):
        self._enabled = False
        self._face = GL_BACK
        self._winding_order = GL_CCW

    property enabled:
        def __get__(self):
            return self._enabled

        def __set__(self, value):
            self._enabled = value
            advance_raster_epoch()

    property face:
        def __get__(self):
            return self._face

        def __set__(self, value):
            self._face = value
            advance_raster_epoch()

    property winding_order:
        def __get__(self):
            return self._winding_order

        def __set__(self, value):
            self._winding_order = value
            advance_raster_epoch()
