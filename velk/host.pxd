cdef class HeadlessContext:
    cdef void* _display
    cdef void* _context
    # The window-sized default framebuffer when a size was given, else NULL (surfaceless).
    cdef void* _surface
    cdef readonly int width
    cdef readonly int height
    cdef readonly str renderer
    cdef readonly str version
    cpdef void make_current(self) except *
    cpdef void release(self) except *
    cpdef bytes read_pixels(self)


from quallo.vector3 cimport Vector3
from velk.opengl.camera cimport Camera

# The host's 3-D camera: orbits `target` at `distance`, z up (the Earth's polar axis).
cdef class OrbitCamera(Camera):
    cdef Vector3 _target
    cdef double _distance
    cdef public double azimuth
    cdef public double elevation
    cdef double _fov_y
    cdef double _near_plane
    cdef double _far_plane
    cpdef double compute_depth(self, Vector3 position)
