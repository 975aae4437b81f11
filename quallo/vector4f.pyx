# cython: allow_none_for_extension_args=False
"""Single-precision 4D vector (also colours: red, green, blue, alpha): one packed float4."""
cimport cython
from libc.math cimport sqrt

from quallo.arguments cimport refuse_none


cdef inline Vector4f new_vector4f(float x, float y, float z, float w):
    cdef Vector4f result = Vector4f.__new__(Vector4f)
    result.data.x = x
    result.data.y = y
    result.data.z = z
    result.data.w = w
    return result


@cython.freelist(64)
cdef class Vector4f:
    """Vector4f(x=0, y=0, z=0, w=0): components are rounded to 32-bit floats; operations return new
    vectors."""

    def __init__(self, float x=0.0, float y=0.0, float z=0.0, float w=0.0):
        self.data.x = x
        self.data.y = y
        self.data.z = z
        self.data.w = w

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

    property z:
        def __get__(self):
            return self.data.z

        def __set__(self, value):
            self.data.z = value

    property w:
        def __get__(self):
            return self.data.w

        def __set__(self, value):
            self.data.w = value

    cpdef Vector4f add(self, Vector4f other):
        refuse_none(other, "other", Vector4f)
        return new_vector4f(self.data.x + other.data.x, self.data.y + other.data.y,
                            self.data.z + other.data.z, self.data.w + other.data.w)

    cpdef Vector4f subtract(self, Vector4f other):
        refuse_none(other, "other", Vector4f)
        return new_vector4f(self.data.x - other.data.x, self.data.y - other.data.y,
                            self.data.z - other.data.z, self.data.w - other.data.w)

    cpdef Vector4f multiply(self, float factor):
        return new_vector4f(self.data.x * factor, self.data.y * factor, self.data.z * factor,
                            self.data.w * factor)

    cpdef float dot(self, Vector4f other):
        refuse_none(other, "other", Vector4f)
        return (self.data.x * other.data.x + self.data.y * other.data.y + self.data.z * other.data.z
                + self.data.w * other.data.w)

    cpdef float magnitude(self):
        # Summed in double: squares of large float components would overflow a float.
        cdef double x = self.data.x, y = self.data.y, z = self.data.z, w = self.data.w
        return <float>sqrt(x * x + y * y + z * z + w * w)

    cpdef Vector4f normalize(self):
        cdef double x = self.data.x, y = self.data.y, z = self.data.z, w = self.data.w
        cdef double length = sqrt(x * x + y * y + z * z + w * w)
        if length == 0.0:
            raise ZeroDivisionError("cannot normalize a zero-length vector")
        return new_vector4f(<float>(x / length), <float>(y / length), <float>(z / length),
                              <float>(w / length))

    cdef float* data_ptr(self):
        return &self.data.x

    def __repr__(self):
        return "Vector4f(%r, %r, %r, %r)" % (self.data.x, self.data.y, self.data.z, self.data.w)
