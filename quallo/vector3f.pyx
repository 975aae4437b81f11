# cython: allow_none_for_extension_args=False
"""Single-precision 3D vector: one packed float3, ready to copy into vertex and uniform records."""
cimport cython
from libc.math cimport sqrt

from quallo.arguments cimport refuse_none


cdef inline Vector3f new_vector3f(float x, float y, float z):
    cdef Vector3f result = Vector3f.__new__(Vector3f)
    result.data.x = x
    result.data.y = y
    result.data.z = z
    return result


@cython.freelist(64)
cdef class Vector3f:
    """Vector3f(x=0, y=0, z=0): components are rounded to 32-bit floats; operations return new vectors."""

    def __init__(self, float x=0.0, float y=0.0, float z=0.0):
        self.data.x = x
        self.data.y = y
        self.data.z = z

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

    cpdef Vector3f add(self, Vector3f other):
        refuse_none(other, "other", Vector3f)
        return new_vector3f(self.data.x + other.data.x, self.data.y + other.data.y,
                            self.data.z + other.data.z)

    cpdef Vector3f subtract(self, Vector3f other):
        refuse_none(other, "other", Vector3f)
        return new_vector3f(self.data.x - other.data.x, self.data.y - other.data.y,
                            self.data.z - other.data.z)

    cpdef Vector3f multiply(self, float factor):
        return new_vector3f(self.data.x * factor, self.data.y * factor, self.data.z * factor)

    cpdef float dot(self, Vector3f other):
        refuse_none(other, "other", Vector3f)
        return self.data.x * other.data.x + self.data.y * other.data.y + self.data.z * other.data.z

    cpdef Vector3f cross(self, Vector3f other):
        refuse_none(other, "other", Vector3f)
        return new_vector3f(self.data.y * other.data.z - self.data.z * other.data.y,
                            self.data.z * other.data.x - self.data.x * other.data.z,
                            self.data.x * other.data.y - self.data.y * other.data.x)

    cpdef float magnitude(self):
        # Summed in double: squares of large float components would overflow a float.
        cdef double x = self.data.x, y = self.data.y, z = self.data.z
        return <float>sqrt(x * x + y * y + z * z)

    cpdef Vector3f normalize(self):
        cdef double x = self.data.x, y = self.data.y, z = self.data.z
        cdef double length = sqrt(x * x + y * y + z * z)
        if length == 0.0:
            raise ZeroDivisionError("cannot normalize a zero-length vector")
        return new_vector3f(<float>(x / length), <float>(y / length), <float>(z / length))

    def __repr__(self):
        return "Vector3f(%r, %r, %r)" % (self.data.x, self.data.y, self.data.z)
