from quallo.vector2f cimport Vector2f

cdef class Vector2:
    cdef public double x
    cdef public double y
    cpdef Vector2 add(self, Vector2 other)
    cpdef Vector2 subtract(self, Vector2 other)
    cpdef Vector2 multiply(self, double factor)
    cpdef double dot(self, Vector2 other)
    cpdef double magnitude(self)
    cpdef Vector2 normalize(self)
    cpdef Vector2f to_float(self)
