from quallo.vector3 cimport Vector3
from quallo.quaternion cimport Quaternion
from quallo.matrix4 cimport Matrix4

cdef class Transform:
    cdef Vector3 _position
    cdef Quaternion _rotation
    cdef Vector3 _scale
    # T x R x S
    cpdef Matrix4 get_world_matrix(self)
