# cython: allow_none_for_extension_args=False
"""Double-precision 2D vector."""
cimport cython
from libc.math cimport sqrt

from quallo.arguments cimport refuse_none
from quallo.vector2f cimport Vector2f


cdef inline Vector2 new_vector2(double x, double y):
    cdef Vector2 result = Vector2.__new__(Vector2)
    result.x = x
    result.y = y
    return result


@cython.freelist(32)
cdef class Vector2:
    """Vector2(x=0, y=0): a double-precision vector; every operation returns a new vector."""

    def __init__(self, double x=0.0, double y=0.0):
        self.x = x
        self.y = y

    cpdef Vector2 add(self, Vector2 other):
        refuse_none(other, "other", Vector2)
        return new_vector2(self.x + other.x, self.y + other.y)

    cpdef Vector2 subtract(self, Vector2 other):
        refuse_none(other, "other", Vector2)
        return new_vector2(self.x - other.x, self.y - other.y)

    cpdef Vector2 multiply(self, double factor):
        return new_vector2(self.x * factor, self.y * factor)

    cpdef double dot(self, Vector2 other):
        refuse_none(other, "other", Vector2)
        return self.x * other.x + self.y * other.y

    cpdef double magnitude(self):
        return sqrt(self.x * self.x + self.y * self.y)

    cpdef Vector2 normalize(self):
        cdef double length = self.magnitude()
        if length == 0.0:
            raise ZeroDivisionError("cannot normalize a zero-length vector")
        return new_vector2(self.x / length, self.y / length)

    cpdef Vector2f to_float(self):
        cdef Vector2f result = Vector2f.__new__(Vector2f)
        result.data.x = <float>self.x
        result.data.y = <float>self.y
        return result

    def __repr__(self):
        return "Vector2(%r, %r)" % (self.x, self.y)
