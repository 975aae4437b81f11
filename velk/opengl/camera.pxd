from quallo.rectanglef cimport Rectanglef
from quallo.matrix4 cimport Matrix4
from quallo.vector3 cimport Vector3

# Base camera record: the members the system reads from a camera, with fixed defaults. A host camera
# derives from it, writes these fields and recomputes them in update().
cdef class Camera:
    cdef Rectanglef _viewport
    cdef readonly Matrix4 view
    cdef readonly Matrix4 projection
    cdef readonly Matrix4 view_projection
    cdef readonly Matrix4 view_relative_eye
    cdef readonly Vector3 eye
    cdef readonly Vector3 view_dir
    cdef readonly double near
    cdef readonly double logz_fcoef
    # Called through this table, an error of a Python override is printed as unraisable.
    cpdef void update(self)
