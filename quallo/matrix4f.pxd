from quallo.math_structs cimport float4x4

cdef class Matrix4f:
    cdef float4x4 data
    cpdef Matrix4f multiply(self, Matrix4f other)
    cpdef Matrix4f transpose(self)
    # The 64 bytes by value, column after column.
    cdef float4x4 to_struct(self)
    cdef float* data_ptr(self)
