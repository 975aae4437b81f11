from libc.math cimport isfinite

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


# The split itself, inline so that generators writing millions of records need no Vector3 per record.
cdef inline void split_double(double value, float* hi, float* lo) nogil:
    hi[0] = <float>value
    # Beyond the float range hi is infinite and value - hi would be -inf or NaN, turning hi + lo into
    # NaN; a zero rest keeps the sum at the infinity that is the nearest float pair.
    lo[0] = <float>(value - <double>hi[0]) if isfinite(hi[0]) else 0.0


cdef inline double_single3 double_single3_of(double x, double y, double z) nogil:
    cdef double_single3 result
    split_double(x, &result.hi.x, &result.lo.x)
    split_double(y, &result.hi.y, &result.lo.y)
    split_double(z, &result.hi.z, &result.lo.z)
    return result
cpdef DoubleSingle to_double_single(double v)
cpdef Vector3ds to_vector3ds(Vector3 v)
cpdef Vector4ds to_vector4ds(Vector4 v)
cpdef Matrix4ds to_matrix4ds(Matrix4 m)
