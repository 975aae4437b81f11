"""Stencil settings of one polygon face."""
from velk.opengl.glconst cimport GL_KEEP, GL_ALWAYS


cdef class FaceRefRule:
    """Stencil operations, test function, reference value and mask of one face, as raw GL numbers."""

    def __cinit__(self, *args, **kwargs):
        self.stencil_fail_operation = <StencilOperation>GL_KEEP
        self.depth_fail_stencil_pass_operation = <StencilOperation>GL_KEEP
        self.depth_pass_stencil_pass_operation = <StencilOperation>GL_KEEP
        self.stencil_test_function = <StencilTestFunction>GL_ALWAYS
        self.reference_value = 0
        self.mask = -1

    # The enumeration-typed fields take any signed 32-bit number, member or not, and read back as a
    # plain int.
    property stencil_fail_operation:
        def __get__(self):
            return <int>self.stencil_fail_operation

        def __set__(self, value):
            self.stencil_fail_operation = <StencilOperation><int>value

    property depth_fail_stencil_pass_operation:
        def __get__(self):
            return <int>self.depth_fail_stencil_pass_operation

        def __set__(self, value):
            self.depth_fail_stencil_pass_operation = <StencilOperation><int>value

    property depth_pass_stencil_pass_operation:
        def __get__(self):
            return <int>self.depth_pass_stencil_pass_operation

        def __set__(self, value):
            self.depth_pass_stencil_pass_operation = <StencilOperation><int>value

    property stencil_test_function:
        def __get__(self):
            return <int>self.stencil_test_function

        def __set__(self, value):
            self.stencil_test_function = <StencilTestFunction><int>value
