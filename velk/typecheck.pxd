# None check for a typed value that Cython's own conversion lets through as None. The message is the one
# Cython raises for an object of the wrong class. (Arguments: quallo.arguments.refuse_none.)
from cpython.object cimport PyTypeObject


cdef inline int require_value(object value, type expected) except -1:
    if value is None:
        raise TypeError("Cannot convert NoneType to %.200s" % (<PyTypeObject*>expected).tp_name.decode())
    return 0
