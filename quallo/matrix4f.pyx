# cython: allow_none_for_extension_args=False
"""Single-precision 4x4 matrix: one float4x4, column after column, the bytes a GLSL mat4 reads."""
from quallo.arguments cimport refuse_none, matrix_index
from quallo.math_structs cimport float4x4


cdef class Matrix4f:
    """Matrix4f(): the identity. Element (row r, column c) is stored at index c * 4 + r."""

    def __init__(self):
        cdef float* m = self.data_ptr()
        cdef int i
        for i in range(16):
            m[i] = 1.0 if i % 5 == 0 else 0.0

    @staticmethod
    def from_list(values):
        """Matrix4f.from_list(values): a matrix of 16 numbers given column after column."""
        values = list(values)
        if len(values) != 16:
            raise ValueError("a 4x4 matrix needs 16 values, got %d" % len(values))
        cdef Matrix4f result = Matrix4f.__new__(Matrix4f)
        cdef float* m = result.data_ptr()
        cdef int i
        for i in range(16):
            m[i] = values[i]
        return result

    def to_list(self):
        """The 16 values column after column, as Python floats."""
        cdef float* m = self.data_ptr()
        return [m[i] for i in range(16)]

    def get(self, int row, int column):
        return self.data_ptr()[matrix_index(row, column)]

    def set(self, int row, int column, float value):
        self.data_ptr()[matrix_index(row, column)] = value

    cpdef Matrix4f multiply(self, Matrix4f other):
        """self x other."""
        refuse_none(other, "other", Matrix4f)
        cdef Matrix4f result = Matrix4f.__new__(Matrix4f)
        cdef float* a = self.data_ptr()
        cdef float* b = other.data_ptr()
        cdef float* r = result.data_ptr()
        cdef int row, column
        for column in range(4):
            for row in range(4):
                r[column * 4 + row] = (a[row] * b[column * 4] + a[4 + row] * b[column * 4 + 1]
                                       + a[8 + row] * b[column * 4 + 2] + a[12 + row] * b[column * 4 + 3])
        return result

    cpdef Matrix4f transpose(self):
        cdef Matrix4f result = Matrix4f.__new__(Matrix4f)
        cdef float* a = self.data_ptr()
        cdef float* r = result.data_ptr()
        cdef int row, column
        for column in range(4):
            for row in range(4):
                r[column * 4 + row] = a[row * 4 + column]
        return result

    cdef float4x4 to_struct(self):
        return self.data

    cdef float* data_ptr(self):
        # float4x4 is 16 packed floats, so its first field starts the column-major array.
        return &self.data.m00

    def __repr__(self):
        return "Matrix4f.from_list(%r)" % (self.to_list(),)
