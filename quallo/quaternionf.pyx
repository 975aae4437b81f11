# cython: allow_none_for_extension_args=False
"""Single-precision quaternion: one packed float4 (x, y, z vector part, w scalar part)."""
cimport cython
from libc.math cimport sqrt

from quallo.arguments cimport refuse_none


cdef inline Quaternionf new_quaternionf(float x, float y, float z, float w):
    cdef Quaternionf result = Quaternionf.__new__(Quaternionf)
    result.data.x = x
    result.data.y = y
    result.data.z = z
    result.data.w = w
    return result


@cython.freelist(16)
cdef class Quaternionf:
    """Quaternionf(x=0, y=0, z=0, w=1): the default is the identity rotation."""

    def __init__(self, float x=0.0, float y=0.0, float z=0.0, float w=1.0):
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

    cpdef Quaternionf multiply(self, Quaternionf other):
        """The Hamilton product self other: the rotation other followed by self."""
        refuse_none(other, "other", Quaternionf)
        cdef float ax = self.data.x, ay = self.data.y, az = self.data.z, aw = self.data.w
        cdef float bx = other.data.x, by = other.data.y, bz = other.data.z, bw = other.data.w
        return new_quaternionf(aw * bx + ax * bw + ay * bz - az * by,
                               aw * by - ax * bz + ay * bw + az * bx,
                               aw * bz + ax * by - ay * bx + az * bw,
                               aw * bw - ax * bx - ay * by - az * bz)

    cpdef Quaternionf normalize(self):
        cdef double x = self.data.x, y = self.data.y, z = self.data.z, w = self.data.w
        cdef double length = sqrt(x * x + y * y + z * z + w * w)
        if length == 0.0:
            raise ZeroDivisionError("cannot normalize a zero quaternion")
        return new_quaternionf(<float>(x / length), <float>(y / length), <float>(z / length),
                                 <float>(w / length))

    def __repr__(self):
        return "Quaternionf(%r, %r, %r, %r)" % (self.data.x, self.data.y, self.data.z, self.data.w)
