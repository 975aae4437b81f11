from quallo.vector3f cimport Vector3f

cdef class Vector3:
    cdef public double x
    cdef public double y
    cdef public double z
    cpdef Vector3 add(self, Vector3 other)
    cpdef Vector3 subtract(self, Vector3 other)
    cpdef Vector3 multiply(self, double factor)
    cpdef double dot(self, Vector3 other)
    cpdef Vector3 cross(self, Vector3 other)
    cpdef double magnitude(self)
    cpdef Vector3 normalize(self)
    cpdef Vector3f to_float(self)

# A new vector without going through the Python constructor, for code that makes many of them.
cdef inline Vector3 new_vector3(double x, double y, double z):
    cdef Vector3 result = Vector3.__new__(Vector3)
    result.x = x
    result.y = y
    result.z = z
    return result
