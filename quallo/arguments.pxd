# Argument checks shared by the math modules; inline only, so there is no module behind this file.
#
# A Python call already refuses None for a typed argument (each module sets
# allow_none_for_extension_args=False); these checks cover calls made through the table of virtual
# operations from other Cython modules, which no wrapper guards, so that None is never read as a vector.

cdef inline int refuse_none(object value, str name, type expected) except -1:
    if value is None:
        raise TypeError("Argument '%s' has incorrect type (expected %s.%s, got NoneType)"
                        % (name, expected.__module__, expected.__name__))
    return 0


# Storage index of element (row, column) of a column-major 4x4 matrix.
cdef inline Py_ssize_t matrix_index(int row, int column) except -1:
    if not (0 <= row < 4 and 0 <= column < 4):
        raise IndexError("matrix element (%d, %d) is out of range 0..3" % (row, column))
    return column * 4 + row
