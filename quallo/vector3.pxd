from quallo.vector3f cimport Vector3f

cdef class Vector3:
    cdef public double x
    cdef public double y
    cdef public double z
    cpdef Vector3 add(self, Vector3 other)
    cpdef Vector3 subtract(self, Vector3 other)
    cpdef Vector3 multiply(self, double factor)
    cpdef double dot(self, Vector3 other)
    cpdef Vector3 cross(self, Vector3 other)
    cpdef double magnitude(self)
    cpdef Vector3 normalize(self)
    cpdef Vector3f to_float(self)
