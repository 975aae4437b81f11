from velk.opengl.enums.stencil_operation cimport StencilOperation
from velk.opengl.enums.stencil_test_function cimport StencilTestFunction

# Stencil settings of one polygon face, as raw signed 32-bit GL numbers. A context applies them with
# glStencilOpSeparate(face, stencil_fail_operation, depth_fail_stencil_pass_operation,
# depth_pass_stencil_pass_operation) and glStencilFuncSeparate(face, stencil_test_function,
# reference_value, <GLuint>mask). Defaults are GL's initial stencil state. Fields are written through
# their properties (see raster_epoch.pxd).
cdef class FaceRefRule:
    cdef StencilOperation _stencil_fail_operation
    cdef StencilOperation _depth_fail_stencil_pass_operation
    cdef StencilOperation _depth_pass_stencil_pass_operation
    cdef StencilTestFunction _stencil_test_function
    cdef int _reference_value
    cdef int _mask
