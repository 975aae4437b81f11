# cython: allow_none_for_extension_args=False
"""Double-precision 3D vector."""
cimport cython
from libc.math cimport sqrt

from quallo.arguments cimport refuse_none
from quallo.vector3f cimport Vector3f


@cython.freelist(64)
cdef class Vector3:
    """Vector3(x=0, y=0, z=0): a double-precision vector; every operation returns a new vector."""

    def __init__(self, double x=0.0, double y=0.0, double z=0.0):
        self.x = x
        self.y = y
        self.z = z

    cpdef Vector3 add(self, Vector3 other):
        refuse_none(other, "other", Vector3)
        return new_vector3(self.x + other.x, self.y + other.y, self.z + other.z)

    cpdef Vector3 subtract(self, Vector3 other):
        refuse_none(other, "other", Vector3)
        return new_vector3(self.x - other.x, self.y - other.y, self.z - other.z)

    cpdef Vector3 multiply(self, double factor):
        return new_vector3(self.x * factor, self.y * factor, self.z * factor)

    cpdef double dot(self, Vector3 other):
        refuse_none(other, "other", Vector3)
        return self.x * other.x + self.y * other.y + self.z * other.z

    cpdef Vector3 cross(self, Vector3 other):
        refuse_none(other, "other", Vector3)
        return new_vector3(self.y * other.z - self.z * other.y,
                           self.z * other.x - self.x * other.z,
                           self.x * other.y - self.y * other.x)

    cpdef double magnitude(self):
        return sqrt(self.x * self.x + self.y * self.y + self.z * self.z)

    cpdef Vector3 normalize(self):
        cdef double length = self.magnitude()
        if length == 0.0:
            raise ZeroDivisionError("cannot normalize a zero-length vector")
        return new_vector3(self.x / length, self.y / length, self.z / length)

    cpdef Vector3f to_float(self):
        cdef Vector3f result = Vector3f.__new__(Vector3f)
        result.data.x = <float>self.x
        result.data.y = <float>self.y
        result.data.z = <float>self.z
        return result

    def __repr__(self):
        return "Vector3(%r, %r, %r)" % (self.x, self.y, self.z)
