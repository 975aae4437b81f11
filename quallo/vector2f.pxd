from quallo.math_structs cimport float2

cdef class Vector2f:
    cdef float2 data
    cpdef Vector2f add(self, Vector2f other)
    cpdef Vector2f subtract(self, Vector2f other)
    cpdef Vector2f multiply(self, float factor)
    cpdef float dot(self, Vector2f other)
    cpdef float magnitude(self)
    cpdef Vector2f normalize(self)
