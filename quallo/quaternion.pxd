from quallo.quaternionf cimport Quaternionf
from quallo.vector3 cimport Vector3
from quallo.matrix4 cimport Matrix4

cdef class Quaternion:
    # x, y, z: the vector part, w: the scalar part; the identity rotation is (0, 0, 0, 1).
    cdef public double x
    cdef public double y
    cdef public double z
    cdef public double w
    cpdef Quaternion multiply(self, Quaternion other)
    cpdef Quaternion normalize(self)
    cpdef Quaternion conjugate(self)
    cpdef Vector3 rotate(self, Vector3 vector)
    cpdef Matrix4 to_matrix(self)
    cpdef Quaternionf to_float(self)
