"""Stencil settings of one polygon face."""
from velk.opengl.glconst cimport GL_KEEP, GL_ALWAYS
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch


cdef class FaceRefRule:
    """Stencil operations, test function, reference value and mask of one face, as raw GL numbers."""

    def __cinit__(self, *args, **kwargs):
        self._stencil_fail_operation = <StencilOperation>GL_KEEP
        self._depth_fail_stencil_pass_operation = <StencilOperation>GL_KEEP
        self._depth_pass_stencil_pass_operation = <StencilOperation>GL_KEEP
        self._stencil_test_function = <StencilTestFunction>GL_ALWAYS
        self._reference_value = 0
        self._mask = -1

    # The enumeration-typed fields take any signed 32-bit number, member or not, and read back as a
    # plain int.
    property stencil_fail_operation:
        def __get__(self):
            return <int>self._stencil_fail_operation

        def __set__(self, value):
            self._stencil_fail_operation = <StencilOperation><int>value
            advance_raster_epoch()

    property depth_fail_stencil_pass_operation:
        def __get__(self):
            return <int>self._depth_fail_stencil_pass_operation

        def __set__(self, value):
            self._depth_fail_stencil_pass_operation = <StencilOperation><int>value
            advance_raster_epoch()

    property depth_pass_stencil_pass_operation:
        def __get__(self):
            return <int>self._depth_pass_stencil_pass_operation

        def __set__(self, value):
            self._depth_pass_stencil_pass_operation = <StencilOperation><int>value
            advance_raster_epoch()

    property stencil_test_function:
        def __get__(self):
            return <int>self._stencil_test_function

        def __set__(self, value):
            self._stencil_test_function = <StencilTestFunction><int>value
            advance_raster_epoch()

    property reference_value:
        def __get__(self):
            return self._reference_value

        def __set__(self, value):
            self._reference_value = value
            advance_raster_epoch()

    property mask:
        def __get__(self):
            return self._mask

        def __set__(self, value):
            self._mask = value
            advance_raster_epoch()
