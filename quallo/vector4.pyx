# cython: allow_none_for_extension_args=False
"""Double-precision 4D vector (homogeneous coordinates)."""
cimport cython
from libc.math cimport sqrt

from quallo.arguments cimport refuse_none
from quallo.matrix4 cimport Matrix4
from quallo.vector4f cimport Vector4f


cdef inline Vector4 new_vector4(double x, double y, double z, double w):
    cdef Vector4 result = Vector4.__new__(Vector4)
    result.x = x
    result.y = y
    result.z = z
    result.w = w
    return result


@cython.freelist(32)
cdef class Vector4:
    """Vector4(x=0, y=0, z=0, w=0): a double-precision vector; every operation returns a new vector."""

    def __init__(self, double x=0.0, double y=0.0, double z=0.0, double w=0.0):
        self.x = x
        self.y = y
        self.z = z
        self.w = w

    cpdef Vector4 add(self, Vector4 other):
        refuse_none(other, "other", Vector4)
        return new_vector4(self.x + other.x, self.y + other.y, self.z + other.z, self.w + other.w)

    cpdef Vector4 subtract(self, Vector4 other):
        refuse_none(other, "other", Vector4)
        return new_vector4(self.x - other.x, self.y - other.y, self.z - other.z, self.w - other.w)

    cpdef Vector4 multiply(self, double factor):
        return new_vector4(self.x * factor, self.y * factor, self.z * factor, self.w * factor)

    cpdef double dot(self, Vector4 other):
        refuse_none(other, "other", Vector4)
        return self.x * other.x + self.y * other.y + self.z * other.z + self.w * other.w

    cpdef double magnitude(self):
        return sqrt(self.x * self.x + self.y * self.y + self.z * self.z + self.w * self.w)

    cpdef Vector4 normalize(self):
        cdef double length = self.magnitude()
        if length == 0.0:
            raise ZeroDivisionError("cannot normalize a zero-length vector")
        return new_vector4(self.x / length, self.y / length, self.z / length, self.w / length)

    cpdef Vector4f to_float(self):
        cdef Vector4f result = Vector4f.__new__(Vector4f)
        result.data.x = <float>self.x
        result.data.y = <float>self.y
        result.data.z = <float>self.z
        result.data.w = <float>self.w
        return result

    cpdef Vector4 multiply_matrix(self, Matrix4 matrix):
        refuse_none(matrix, "matrix", Matrix4)
        cdef double* m = matrix.m
        return new_vector4(
            m[0] * self.x + m[4] * self.y + m[8] * self.z + m[12] * self.w,
            m[1] * self.x + m[5] * self.y + m[9] * self.z + m[13] * self.w,
            m[2] * self.x + m[6] * self.y + m[10] * self.z + m[14] * self.w,
            m[3] * self.x + m[7] * self.y + m[11] * self.z + m[15] * self.w)

    def __repr__(self):
        return "Vector4(%r, %r, %r, %r)" % (self.x, self.y, self.z, self.w)
