# Argument checks shared by the math modules and velk; inline only, so there is no module behind this file.
from cpython.object cimport PyTypeObject

# A Python call already refuses None for a typed argument (each module sets
# allow_none_for_extension_args=False); these checks cover calls made through the table of virtual
# operations from other Cython modules, which no wrapper guards, so that None is never read as a vector.

cdef inline int refuse_none(object value, str name, type expected) except -1:
    if value is None:
        raise TypeError("Argument '%s' has incorrect type (expected %s.%s, got NoneType)"
                        % (name, expected.__module__, expected.__name__))
    return 0


# None check for a typed value that Cython's own conversion lets through as None (a property setter
# assigning to a typed field, a result of an untyped call). The message is the one Cython raises for
# an object of the wrong class.
cdef inline int require_value(object value, type expected) except -1:
    if value is None:
        raise TypeError("Cannot convert NoneType to %.200s" % (<PyTypeObject*>expected).tp_name.decode())
    return 0


# Storage index of element (row, column) of a column-major 4x4 matrix.
cdef inline Py_ssize_t matrix_index(int row, int column) except -1:
    if not (0 <= row < 4 and 0 <= column < 4):
        raise IndexError("matrix element (%d, %d) is out of range 0..3" % (row, column))
    return column * 4 + row
