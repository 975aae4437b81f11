# cython: allow_none_for_extension_args=False
"""Double-single forms: a double carried to the GPU as two floats, hi = the float nearest to it and
lo = the float nearest to what hi leaves over (computed in double), so that a shader rebuilding hi + lo
keeps about 48 bits of the value where a single float keeps 24: millimetres at Earth scale instead
of metres. This module (with the inline split in its pxd) is the only place that performs the split."""
from quallo.arguments cimport refuse_none
from quallo.math_structs cimport double_single3
from quallo.matrix4 cimport Matrix4
from quallo.matrix4f cimport Matrix4f
from quallo.vector3 cimport Vector3
from quallo.vector3f cimport Vector3f
from quallo.vector4 cimport Vector4
from quallo.vector4f cimport Vector4f


cdef class DoubleSingle:
    """DoubleSingle(hi=0, lo=0): one double as two 32-bit floats."""

    def __init__(self, float hi=0.0, float lo=0.0):
        self.hi = hi
        self.lo = lo

    def to_double(self):
        """hi + lo, summed in double."""
        return <double>self.hi + <double>self.lo

    def __repr__(self):
        return "DoubleSingle(%r, %r)" % (self.hi, self.lo)


cdef class Vector3ds:
    """Vector3ds(hi=None, lo=None): a double vector as two Vector3f; None stands for a zero vector."""

    def __init__(self, Vector3f hi=None, Vector3f lo=None):
        self._hi = Vector3f() if hi is None else hi
        self._lo = Vector3f() if lo is None else lo

    property hi:
        def __get__(self):
            return self._hi

    property lo:
        def __get__(self):
            return self._lo

    def __repr__(self):
        return "Vector3ds(%r, %r)" % (self._hi, self._lo)


cdef class Vector4ds:
    """Vector4ds(hi=None, lo=None): a double vector as two Vector4f; None stands for a zero vector."""

    def __init__(self, Vector4f hi=None, Vector4f lo=None):
        self._hi = Vector4f() if hi is None else hi
        self._lo = Vector4f() if lo is None else lo

    property hi:
        def __get__(self):
            return self._hi

    property lo:
        def __get__(self):
            return self._lo

    def __repr__(self):
        return "Vector4ds(%r, %r)" % (self._hi, self._lo)


cdef class Matrix4ds:
    """Matrix4ds(hi=None, lo=None): a double matrix as two Matrix4f, split element by element; None
    stands for a zero matrix."""

    def __init__(self, Matrix4f hi=None, Matrix4f lo=None):
        self._hi = Matrix4f.from_list([0.0] * 16) if hi is None else hi
        self._lo = Matrix4f.from_list([0.0] * 16) if lo is None else lo

    property hi:
        def __get__(self):
            return self._hi

    property lo:
        def __get__(self):
            return self._lo

    def __repr__(self):
        return "Matrix4ds(%r, %r)" % (self._hi, self._lo)


cdef double_single3 to_double_single3(Vector3 v):
    # Called per vertex by the geometry stores, which cannot receive an error: None gives zeros.
    cdef double_single3 result
    if v is None:
        result.hi.x = result.hi.y = result.hi.z = 0.0
        result.lo.x = result.lo.y = result.lo.z = 0.0
        return result
    return double_single3_of(v.x, v.y, v.z)


cpdef DoubleSingle to_double_single(double v):
    cdef DoubleSingle result = DoubleSingle.__new__(DoubleSingle)
    split_double(v, &result.hi, &result.lo)
    return result


cpdef Vector3ds to_vector3ds(Vector3 v):
    refuse_none(v, "v", Vector3)
    cdef Vector3f hi = Vector3f.__new__(Vector3f)
    cdef Vector3f lo = Vector3f.__new__(Vector3f)
    split_double(v.x, &hi.data.x, &lo.data.x)
    split_double(v.y, &hi.data.y, &lo.data.y)
    split_double(v.z, &hi.data.z, &lo.data.z)
    cdef Vector3ds result = Vector3ds.__new__(Vector3ds)
    result._hi = hi
    result._lo = lo
    return result


cpdef Vector4ds to_vector4ds(Vector4 v):
    refuse_none(v, "v", Vector4)
    cdef Vector4f hi = Vector4f.__new__(Vector4f)
    cdef Vector4f lo = Vector4f.__new__(Vector4f)
    split_double(v.x, &hi.data.x, &lo.data.x)
    split_double(v.y, &hi.data.y, &lo.data.y)
    split_double(v.z, &hi.data.z, &lo.data.z)
    split_double(v.w, &hi.data.w, &lo.data.w)
    cdef Vector4ds result = Vector4ds.__new__(Vector4ds)
    result._hi = hi
    result._lo = lo
    return result


cpdef Matrix4ds to_matrix4ds(Matrix4 m):
    refuse_none(m, "m", Matrix4)
    cdef Matrix4f hi = Matrix4f.__new__(Matrix4f)
    cdef Matrix4f lo = Matrix4f.__new__(Matrix4f)
    cdef float* hi_values = hi.data_ptr()
    cdef float* lo_values = lo.data_ptr()
    cdef int i
    for i in range(16):
        split_double(m.m[i], &hi_values[i], &lo_values[i])
    cdef Matrix4ds result = Matrix4ds.__new__(Matrix4ds)
    result._hi = hi
    result._lo = lo
    return result
