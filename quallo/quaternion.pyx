# cython: allow_none_for_extension_args=False
"""Double-precision rotation quaternion: x, y, z the vector part, w the scalar part.

a.multiply(b) is the Hamilton product a b: the rotation b followed by a, as with matrices. Rotations
(rotate, to_matrix) treat any non-zero quaternion as the rotation of its unit quaternion, so a
quaternion that drifted from unit length still rotates without scaling."""
cimport cython
from libc.math cimport cos, sin, sqrt

from quallo.arguments cimport refuse_none
from quallo.matrix4 cimport Matrix4
from quallo.quaternionf cimport Quaternionf
from quallo.vector3 cimport Vector3


cdef inline Quaternion new_quaternion(double x, double y, double z, double w):
    cdef Quaternion result = Quaternion.__new__(Quaternion)
    result.x = x
    result.y = y
    result.z = z
    result.w = w
    return result


cdef inline double squared_length(Quaternion q) except -1.0:
    cdef double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w
    if n == 0.0:
        raise ZeroDivisionError("a zero quaternion describes no rotation")
    return n


@cython.freelist(32)
cdef class Quaternion:
    """Quaternion(x=0, y=0, z=0, w=1): the default is the identity rotation."""

    def __init__(self, double x=0.0, double y=0.0, double z=0.0, double w=1.0):
        self.x = x
        self.y = y
        self.z = z
        self.w = w

    @staticmethod
    def from_axis_angle(Vector3 axis, double angle):
        """Quaternion.from_axis_angle(Vector3 axis, double angle): the rotation by angle (radians,
        counter-clockwise looking down the axis towards the origin) about axis, which need not be
        unit length; a zero axis raises ZeroDivisionError."""
        refuse_none(axis, "axis", Vector3)
        cdef Vector3 unit = axis.normalize()
        cdef double s = sin(angle / 2.0)
        return new_quaternion(unit.x * s, unit.y * s, unit.z * s, cos(angle / 2.0))

    cpdef Quaternion multiply(self, Quaternion other):
        refuse_none(other, "other", Quaternion)
        return new_quaternion(
            self.w * other.x + self.x * other.w + self.y * other.z - self.z * other.y,
            self.w * other.y - self.x * other.z + self.y * other.w + self.z * other.x,
            self.w * other.z + self.x * other.y - self.y * other.x + self.z * other.w,
            self.w * other.w - self.x * other.x - self.y * other.y - self.z * other.z)

    cpdef Quaternion normalize(self):
        cdef double length = sqrt(self.x * self.x + self.y * self.y + self.z * self.z + self.w * self.w)
        if length == 0.0:
            raise ZeroDivisionError("cannot normalize a zero quaternion")
        return new_quaternion(self.x / length, self.y / length, self.z / length, self.w / length)

    cpdef Quaternion conjugate(self):
        """The inverse rotation."""
        return new_quaternion(-self.x, -self.y, -self.z, self.w)

    cpdef Vector3 rotate(self, Vector3 vector):
        """vector rotated by this rotation."""
        refuse_none(vector, "vector", Vector3)
        cdef double s = 2.0 / squared_length(self)
        # v' = v + s (w (q x v) + q x (q x v)), with q the vector part: q v q* for a unit quaternion.
        cdef double tx = self.y * vector.z - self.z * vector.y
        cdef double ty = self.z * vector.x - self.x * vector.z
        cdef double tz = self.x * vector.y - self.y * vector.x
        cdef double ux = self.y * tz - self.z * ty
        cdef double uy = self.z * tx - self.x * tz
        cdef double uz = self.x * ty - self.y * tx
        return Vector3(vector.x + s * (self.w * tx + ux),
                       vector.y + s * (self.w * ty + uy),
                       vector.z + s * (self.w * tz + uz))

    cpdef Matrix4 to_matrix(self):
        """The rotation as a Matrix4."""
        cdef double s = 2.0 / squared_length(self)
        cdef double x = self.x, y = self.y, z = self.z, w = self.w
        cdef Matrix4 result = Matrix4()
        cdef double* m = result.m
        m[0] = 1.0 - s * (y * y + z * z)
        m[1] = s * (x * y + w * z)
        m[2] = s * (x * z - w * y)
        m[4] = s * (x * y - w * z)
        m[5] = 1.0 - s * (x * x + z * z)
        m[6] = s * (y * z + w * x)
        m[8] = s * (x * z + w * y)
        m[9] = s * (y * z - w * x)
        m[10] = 1.0 - s * (x * x + y * y)
        return result

    cpdef Quaternionf to_float(self):
        cdef Quaternionf result = Quaternionf.__new__(Quaternionf)
        result.data.x = <float>self.x
        result.data.y = <float>self.y
        result.data.z = <float>self.z
        result.data.w = <float>self.w
        return result

    def __repr__(self):
        return "Quaternion(%r, %r, %r, %r)" % (self.x, self.y, self.z, self.w)
