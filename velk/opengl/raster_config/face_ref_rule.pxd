from velk.opengl.enums.stencil_operation cimport StencilOperation
from velk.opengl.enums.stencil_test_function cimport StencilTestFunction

# Stencil settings of one polygon face, as raw signed 32-bit GL numbers. A context applies them with
# glStencilOpSeparate(face, stencil_fail_operation, depth_fail_stencil_pass_operation,
# depth_pass_stencil_pass_operation) and glStencilFuncSeparate(face, stencil_test_function,
# reference_value, <GLuint>mask). Defaults are GL's initial stencil state.
cdef class FaceRefRule:
    cdef StencilOperation stencil_fail_operation
    cdef StencilOperation depth_fail_stencil_pass_operation
    cdef StencilOperation depth_pass_stencil_pass_operation
    cdef StencilTestFunction stencil_test_function
    cdef public int reference_value
    cdef public int mask
