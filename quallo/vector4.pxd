from quallo.vector4f cimport Vector4f
from quallo.matrix4 cimport Matrix4

cdef class Vector4:
    cdef public double x
    cdef public double y
    cdef public double z
    cdef public double w
    cpdef Vector4 add(self, Vector4 other)
    cpdef Vector4 subtract(self, Vector4 other)
    cpdef Vector4 multiply(self, double factor)
    cpdef double dot(self, Vector4 other)
    cpdef double magnitude(self)
    cpdef Vector4 normalize(self)
    cpdef Vector4f to_float(self)
    # M x v, with v as a column vector.
    cpdef Vector4 multiply_matrix(self, Matrix4 matrix)
