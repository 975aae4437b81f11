"""How a draw call blends its fragments into the target."""
from velk.opengl.glconst cimport GL_BLEND, GL_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_FUNC_ADD
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch

cdef tuple _TRANSPARENT_BLACK = (0.0, 0.0, 0.0, 0.0)


cdef class Blending:
    """Blending switch, factors, combine operations and constant colour, as raw GL numbers."""

    def __cinit__(self, *args, **kwargs):
        self.enable_cap = GL_BLEND
        self._enabled = 0
        self._source_rgb_factor = <SourceBlendingFactor>GL_SRC_ALPHA
        self._source_alpha_factor = <SourceBlendingFactor>GL_ONE
        self._destination_rgb_factor = <DestinationBlendingFactor>GL_ONE_MINUS_SRC_ALPHA
        self._destination_alpha_factor = <DestinationBlendingFactor>GL_ZERO
        self._rgb_equation = <CombineOp>GL_FUNC_ADD
        self._alpha_equation = <CombineOp>GL_FUNC_ADD
        self._color = Vector4f(*_TRANSPARENT_BLACK)

    property enabled:
        def __get__(self):
            return self._enabled

        def __set__(self, value):
            self._enabled = value
            advance_raster_epoch()

    # The factor and equation fields take any signed 32-bit number, member of their enumeration or
    # not, and read back as a plain int.
    property source_rgb_factor:
        def __get__(self):
            return <int>self._source_rgb_factor

        def __set__(self, value):
            self._source_rgb_factor = <SourceBlendingFactor><int>value
            advance_raster_epoch()

    property source_alpha_factor:
        def __get__(self):
            return <int>self._source_alpha_factor

        def __set__(self, value):
            self._source_alpha_factor = <SourceBlendingFactor><int>value
            advance_raster_epoch()

    property destination_rgb_factor:
        def __get__(self):
            return <int>self._destination_rgb_factor

        def __set__(self, value):
            self._destination_rgb_factor = <DestinationBlendingFactor><int>value
            advance_raster_epoch()

    property destination_alpha_factor:
        def __get__(self):
            return <int>self._destination_alpha_factor

        def __set__(self, value):
            self._destination_alpha_factor = <DestinationBlendingFactor><int>value
            advance_raster_epoch()

    property rgb_equation:
        def __get__(self):
            return <int>self._rgb_equation

        def __set__(self, value):
            self._rgb_equation = <CombineOp><int>value
            advance_raster_epoch()

    property alpha_equation:
        def __get__(self):
            return <int>self._alpha_equation

        def __set__(self, value):
            self._alpha_equation = <CombineOp><int>value
            advance_raster_epoch()

    property color:
        """The constant blend colour (red, green, blue, alpha), shared with whoever assigned it."""
        def __get__(self):
            return self._color

        def __set__(self, value):
            self._color = value
            advance_raster_epoch()
