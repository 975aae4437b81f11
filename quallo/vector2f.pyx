# cython: allow_none_for_extension_args=False
"""Single-precision 2D vector: one packed float2, ready to copy into vertex records."""
cimport cython
from libc.math cimport sqrt

from quallo.arguments cimport refuse_none


cdef inline Vector2f new_vector2f(float x, float y):
    cdef Vector2f result = Vector2f.__new__(Vector2f)
    result.data.x = x
    result.data.y = y
    return result


@cython.freelist(64)
cdef class Vector2f:
    """Vector2f(x=0, y=0): components are rounded to 32-bit floats; operations return new vectors."""

    def __init__(self, float x=0.0, float y=0.0):
        self.data.x = x
        self.data.y = y

    property x:
        def __get__(self):
            return self.data.x

        def __set__(self, value):
            self.data.x = value

    property y:
        def __get__(self):
            return self.data.y

        def __set__(self, value):
            self.data.y = value

    cpdef Vector2f add(self, Vector2f other):
        refuse_none(other, "other", Vector2f)
        return new_vector2f(self.data.x + other.data.x, self.data.y + other.data.y)

    cpdef Vector2f subtract(self, Vector2f other):
        refuse_none(other, "other", Vector2f)
        return new_vector2f(self.data.x - other.data.x, self.data.y - other.data.y)

    cpdef Vector2f multiply(self, float factor):
        return new_vector2f(self.data.x * factor, self.data.y * factor)

    cpdef float dot(self, Vector2f other):
        refuse_none(other, "other", Vector2f)
        return self.data.x * other.data.x + self.data.y * other.data.y

    cpdef float magnitude(self):
        # Summed in double: squares of large float components would overflow a float.
        cdef double x = self.data.x, y = self.data.y
        return <float>sqrt(x * x + y * y)

    cpdef Vector2f normalize(self):
        cdef double x = self.data.x, y = self.data.y
        cdef double length = sqrt(x * x + y * y)
        if length == 0.0:
            raise ZeroDivisionError("cannot normalize a zero-length vector")
        return new_vector2f(<float>(x / length), <float>(y / length))

    def __repr__(self):
        return "Vector2f(%r, %r)" % (self.data.x, self.data.y)
