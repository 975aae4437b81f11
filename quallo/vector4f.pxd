from quallo.math_structs cimport float4

cdef class Vector4f:
    cdef float4 data
    cpdef Vector4f add(self, Vector4f other)
    cpdef Vector4f subtract(self, Vector4f other)
    cpdef Vector4f multiply(self, float factor)
    cpdef float dot(self, Vector4f other)
    cpdef float magnitude(self)
    cpdef Vector4f normalize(self)
    # Pointer to the 16 payload bytes (x, y, z, w); valid while the vector lives.
    cdef float* data_ptr(self)
