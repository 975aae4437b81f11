from quallo.matrix4f cimport Matrix4f
from quallo.vector3 cimport Vector3

cdef class Matrix4:
    # Column-major: element (row r, column c) is m[c * 4 + r].
    cdef double m[16]
    cpdef Matrix4 multiply(self, Matrix4 other)
    cpdef Matrix4 inverse(self)
    cpdef Matrix4 transpose(self)
    cpdef Vector3 transform_point(self, Vector3 point)
    cpdef Vector3 transform_direction(self, Vector3 direction)
    cpdef Matrix4f to_float(self)
