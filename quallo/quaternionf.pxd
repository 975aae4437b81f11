from quallo.math_structs cimport float4

cdef class Quaternionf:
    cdef float4 data
    cpdef Quaternionf multiply(self, Quaternionf other)
    cpdef Quaternionf normalize(self)
