from quallo.math_structs cimport float3

cdef class Vector3f:
    cdef float3 data
    cpdef Vector3f add(self, Vector3f other)
    cpdef Vector3f subtract(self, Vector3f other)
    cpdef Vector3f multiply(self, float factor)
    cpdef float dot(self, Vector3f other)
    cpdef Vector3f cross(self, Vector3f other)
    cpdef float magnitude(self)
    cpdef Vector3f normalize(self)
