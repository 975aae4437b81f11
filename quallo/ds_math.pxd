from quallo.math_structs cimport double_single3
from quallo.vector3 cimport Vector3
from quallo.vector3f cimport Vector3f
from quallo.vector4 cimport Vector4
from quallo.vector4f cimport Vector4f
from quallo.matrix4 cimport Matrix4
from quallo.matrix4f cimport Matrix4f

# Double-single forms: a double value carried to the GPU as its nearest float (hi) plus the float nearest
# to the remainder (lo).

cdef class DoubleSingle:
    cdef public float hi
    cdef public float lo

cdef class Vector3ds:
    cdef Vector3f _hi
    cdef Vector3f _lo

cdef class Vector4ds:
    cdef Vector4f _hi
    cdef Vector4f _lo

cdef class Matrix4ds:
    cdef Matrix4f _hi
    cdef Matrix4f _lo

cdef double_single3 to_double_single3(Vector3 v)
cpdef DoubleSingle to_double_single(double v)
cpdef Vector3ds to_vector3ds(Vector3 v)
cpdef Vector4ds to_vector4ds(Vector4 v)
cpdef Matrix4ds to_matrix4ds(Matrix4 m)
