"""How a draw call blends its fragments into the target."""
from velk.opengl.glconst cimport GL_BLEND, GL_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_FUNC_ADD

cdef tuple _TRANSPARENT_BLACK = (0.0, 0.0, 0.0, 0.0)


cdef class Blending:
    """Blending switch, factors, combine operations and constant colour, as raw GL numbers."""

    def __cinit__(self, *args, **kwargs):
        self.enable_cap = GL_BLEND
        self.enabled = 0
        self.source_rgb_factor = <SourceBlendingFactor>GL_SRC_ALPHA
        self.source_alpha_factor = <SourceBlendingFactor>GL_ONE
        self.destination_rgb_factor = <DestinationBlendingFactor>GL_ONE_MINUS_SRC_ALPHA
        self.destination_alpha_factor = <DestinationBlendingFactor>GL_ZERO
        self.rgb_equation = <CombineOp>GL_FUNC_ADD
        self.alpha_equation = <CombineOp>GL_FUNC_ADD
        self.color = Vector4f(*_TRANSPARENT_BLACK)

    property enabled:
        def __get__(self):
            return self.enabled

        def __set__(self, value):
            self.enabled = value

    # The factor and equation fields take any signed 32-bit number, member of their enumeration or
    # not, and read back as a plain int.
    property source_rgb_factor:
        def __get__(self):
            return <int>self.source_rgb_factor

        def __set__(self, value):
            self.source_rgb_factor = <SourceBlendingFactor><int>value

    property source_alpha_factor:
        def __get__(self):
            return <int>self.source_alpha_factor

        def __set__(self, value):
            self.source_alpha_factor = <SourceBlendingFactor><int>value

    property destination_rgb_factor:
        def __get__(self):
            return <int>self.destination_rgb_factor

        def __set__(self, value):
            self.destination_rgb_factor = <DestinationBlendingFactor><int>value

    property destination_alpha_factor:
        def __get__(self):
            return <int>self.destination_alpha_factor

        def __set__(self, value):
            self.destination_alpha_factor = <DestinationBlendingFactor><int>value

    property rgb_equation:
        def __get__(self):
            return <int>self.rgb_equation

        def __set__(self, value):
            self.rgb_equation = <CombineOp><int>value

    property alpha_equation:
        def __get__(self):
            return <int>self.alpha_equation

        def __set__(self, value):
            self.alpha_equation = <CombineOp><int>value

    property color:
        """The constant blend colour (red, green, blue, alpha), shared with whoever assigned it."""
        def __get__(self):
            return self.color

        def __set__(self, value):
            self.color = value
