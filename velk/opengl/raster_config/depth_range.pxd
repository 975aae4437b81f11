# Mapping of normalised depth to window depth: glDepthRange(near, far). Defaults 0.0 and 1.0.
cdef class DepthRange:
    cdef public double near
    cdef public double far
